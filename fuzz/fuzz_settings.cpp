// The settings file on random text: read, rewritten by the options menu's
// choices, read again. The second reading must find every setting of the
// first, but for those the menu changed, which must read as chosen, and
// no more warnings than the first (the rewrite may only mend a line).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/fast_tape.h"
#include "app/frame_loop.h"
#include "app/hotkeys.h"
#include "app/options.h"
#include "app/pad_bindings.h"
#include "app/settings.h"
#include "app/sound_output.h"
#include "devices/gamepad.h"
#include "devices/sound.h"
#include "frame/frame.h"
#include "fuzz_machine.h"

namespace {

// Everything the file can set, as one text to compare.
std::string settings_in_force()
{
    std::string s = std::to_string(options.scale) + (options.fullscreen ? " full " : " window ") + options.rom_dir +
                    " " + options.language + "\n";
    for (const HotkeyRow& row : hotkey_rows)
        s += std::string(row.name) + "=" + hotkey_keys_text(row.action) + "\n";
    for (int j = 0; j < 2; ++j)
        for (const char* field : {"pad", "sticks", "fire"})
            s += std::string(field) + "=" + gamepad_binding_text(j, field) + "\n";
    return s;
}

void defaults()
{
    options = Options{};
    settings = Settings{};
    hotkeys_reset_defaults();
    gamepad_reset_defaults();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: which of the four the menu changes, and to what.
    const bool speed = data[0] & 1, sound = data[0] & 2;
    const bool fast = data[0] & 4, loud = data[0] & 8;
    const bool tape = data[0] & 16, volume = data[0] & 32;
    const bool fast_loading = data[0] & 64;
    const int level = data[0] & 128 ? 70 : 0;
    fuzz_write_file("mo6box.ini", data + 1, size - 1);
    defaults();
    const int first_skipped = read_settings("mo6box.ini");
    const std::string first = settings_in_force();
    const bool first_fast = options.fast, first_sound = options.sound, first_tape = options.fast_tape;
    const int first_volume = options.volume;

    frame_pacing = !fast;
    sound_on = loud;
    fast_tape.enabled = fast_loading;
    sound_output.volume = level;
    remember_menu_choices(speed, sound, tape, volume);

    defaults();
    const int second_skipped = read_settings("mo6box.ini");
    fuzz_check(settings_in_force() == first);
    // A file too long to rewrite is left as it was.
    const bool rewritten = size - 1 <= 64 * 1024;
    fuzz_check(options.fast == (speed && rewritten ? fast : first_fast));
    fuzz_check(options.sound == (sound && rewritten ? loud : first_sound));
    fuzz_check(options.fast_tape == (tape && rewritten ? fast_loading : first_tape));
    fuzz_check(options.volume == (volume && rewritten ? level : first_volume));
    fuzz_check(second_skipped <= first_skipped);
    defaults();
    return 0;
}
