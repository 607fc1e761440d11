// A whole headless run on the free firmware, driven by a random key script:
// key presses and typing, the menus through dialog and file lines (the demo
// tape and cartridge sit in the scratch directory under their own names),
// the debugger through console lines, the emulator's own keys (quick save
// and load, resets, pause, warp, rewind) and a recording's clock and start
// lines. Every run must end, and the machine it ends with must come back
// whole from a snapshot of itself.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/hotkeys.h"
#include "app/key_tables.h"
#include "app/key_script.h"
#include "app/rewind.h"
#include "app/rom_images.h"
#include "app/run_control.h"
#include "app/snapshot.h"
#include "cpu/cpu_state.h"
#include "debugger/console.h"
#include "devices/cassette.h"
#include "devices/keyboard.h"
#include "devices/memo5.h"
#include "frame/frame.h"
#include "frame/requests.h"
#include "fuzz_machine.h"
#include "devices/io_registers.h"
#include "memory/pages.h"
#include "app/console.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/slot_list.h"

namespace {

// Frames a script may run, and how long a run goes on once its events are spent.
constexpr int frame_limit = 1500, frames_after_script = 30;

bool quit_chosen = false;

// The main menu as the program has it, but for QUITTER, which would end the
// fuzzer's process: it ends the run instead.
void main_menu_without_exit()
{
    const int result = run_dialog(DialogId::Main);
    if (result == main_quit)
        quit_chosen = true;
    else
        main_menu_action(result);
    request_redraw();
}

// The six images as the first load left them, put back for every input.
std::vector<std::vector<cell>> rom_cells;

cell* rom_destination(std::size_t index)
{
    return index < 4 ? memory.rom_bank[index] : memory.monitor_bank[index - 4];
}

void start_once()
{
    use_null_host();
    build_tables();
    allocate_banks(false);
    load_rom_images(MO6_ROM_DIR);
    for (std::size_t i = 0; i < rom_image_files.size(); ++i)
        rom_cells.emplace_back(rom_destination(i), rom_destination(i) + rom_image_files[i].bytes);
    // Quick saves and screenshots go under the scratch directory.
    const std::string here = std::filesystem::current_path().string();
    setenv("HOME", here.c_str(), 1);
    setenv("XDG_STATE_HOME", (here + "/state").c_str(), 1);
    setenv("XDG_PICTURES_DIR", (here + "/pictures").c_str(), 1);
    std::filesystem::copy_file(MO6_MEDIA_DIR "/demo.k7", "demo.k7", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(MO6_MEDIA_DIR "/demo.m5", "demo.m5", std::filesystem::copy_options::overwrite_existing);
}

// What one input's run could leave for the next: none of it may carry over.
void fresh_run()
{
    fuzz_fresh_machine();
    for (std::size_t i = 0; i < rom_cells.size(); ++i)
        std::copy(rom_cells[i].begin(), rom_cells[i].end(), rom_destination(i));
    patch_monitor();
    reset_io_registers();
    close_tape();
    cartridge = CartridgeState{};
    rewind_clear();
    paused = false;
    quit_chosen = false;
    hotkeys_reset_defaults();
    quick_slot = 1;
    select_object(DialogId::Slots, slots_load, true);
    select_object(DialogId::Slots, slots_select, false);
    // A screenshot a run would leave a file for every input.
    hotkey_bind("screenshot", "none");
    null_keys_release_all();
    reset_menu_keys();
    console_clear_keys();
    std::error_code ignored;
    std::filesystem::remove_all("state", ignored);
    load_key_tables("/nonexistent/remap.key");
    keyboard.tables_ready = true;
    install_menus();
    install_menu_handlers({main_menu_without_exit, options_menu, debugger_session, slot_list});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (start_once(), true);
    (void)started;
    // Names stay in the scratch directory: the chooser's and the debugger's
    // files, and the start lines, are opened or written there.
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text)
        if (c == '/')
            c = '_';
    fresh_run();
    std::string error;
    if (!load_key_script_text(text, "fuzz", error)) {
        fuzz_check(error.rfind("fuzz:", 0) == 0 && error.find('\n') == std::string::npos);
        return 0;
    }
    frame_loop_start();
    int after = 0;
    for (int frame = 0; frame < frame_limit && !quit_chosen && after < frames_after_script; ++frame) {
        if (run_frame() && !frame_rewound())
            rewind_record();
        if (key_script_pending() == 0)
            ++after;
        fuzz_check(cpu_state.PC <= 0xFFFF && cpu_state.S <= 0xFFFF && frame_cycles < 2 * cycles_per_frame);
    }
    // The machine the run ends with is one a snapshot brings back whole.
    std::vector<std::uint8_t> first, again;
    capture_snapshot(first);
    fuzz_check(restore_snapshot(first, error));
    capture_snapshot(again);
    fuzz_check(first == again);
    return 0;
}
