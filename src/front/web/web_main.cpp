// mo6box in the browser: the machine started as the desktop program starts
// it, then run a batch of frames at a time by the page. Every function the
// page calls is here, under the mo6_ prefix.
#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/files.h"
#include "app/frame_loop.h"
#include "app/fast_tape.h"
#include "app/image_file.h"
#include "frame/frame.h"
#include "app/hotkeys.h"
#include "app/options.h"
#include "app/rewind.h"
#include "app/rom_images.h"
#include "app/run_control.h"
#include "app/session.h"
#include "app/snapshot.h"
#include "app/startup.h"
#include "app/state_files.h"
#include "devices/cassette.h"
#include "devices/keyboard.h"
#include "devices/memo5.h"
#include "app/sound_output.h"
#include "app/sound_voice.h"
#include "devices/sound.h"
#include "memory/pages.h"
#include "app/host.h"
#include "app/key_script.h"
#include "front/web/web_debugger.h"
#include "front/web/web_host.h"

static std::string message;  // the last answer to the page, read through mo6_message

static void page_event(const char* what)
{
    EM_ASM({ if (Module.onMenu) Module.onMenu(UTF8ToString($0)); }, what);
}

extern "C" {

// The six images of a directory, checked before anything is loaded: the
// start-up's own loader ends the program on a missing one, and the page must
// go on with the free firmware instead.
EMSCRIPTEN_KEEPALIVE const char* mo6_check_rom_dir(const char* dir)
{
    message.clear();
    for (const RomImageFile& image : rom_image_files) {
        const long size = rom_image_size(dir, image);
        if (size == rom_image_missing)
            message += std::string(image.name) + ": missing\n";
        else if (size != static_cast<long>(image.bytes))
            message += std::string(image.name) + ": " + std::to_string(size) + " bytes, " +
                       std::to_string(image.bytes) + " expected\n";
    }
    return message.c_str();
}

// Boots the machine on the images of rom_dir; the page checked them first.
EMSCRIPTEN_KEEPALIVE int mo6_start(const char* rom_dir)
{
    options.rom_dir = rom_dir;
    allocate_banks(false);
    build_tables();
    load_rom_images(rom_dir);
    patch_monitor();
    install_menu_handlers({
        .main_menu = [] { page_event("main"); },
        .options_menu = [] { page_event("options"); },
        .debugger = web_debugger_enter,
    });
    web_debugger_install();
    host.set_screen(ScreenKind::Vga);
    frame_loop_start();
    return 0;
}

// Runs frames; a paused machine runs none. Returns the frames run.
EMSCRIPTEN_KEEPALIVE int mo6_run_frames(int count)
{
    int ran = 0;
    // The debugger's panel stops the batch: the machine stands still while it is open.
    for (int i = 0; i < count && !web_debugger_open(); ++i) {
        if (!run_frame())
            continue;
        ++ran;
        if (!frame_rewound())
            rewind_record();
        frame_finished();
    }
    return ran;
}

EMSCRIPTEN_KEEPALIVE void mo6_key(int code, int down) { web_key(static_cast<std::uint8_t>(code), down != 0); }
EMSCRIPTEN_KEEPALIVE void mo6_release_keys() { web_release_all_keys(); }

// A pad as the Gamepad API shows it: its two sticks and its cross pad (the
// standard mapping's buttons 12..15) as a third, last stick, which the
// default binding steers with as the window's driver gives a cross pad.
EMSCRIPTEN_KEEPALIVE void mo6_gamepad(int pad, int present, int x, int y, int x2, int y2, int cross_x, int cross_y,
                                      std::uint32_t buttons)
{
    GamepadState state{};
    state.present = present != 0;
    state.sticks = present ? 3 : 0;
    state.stick[0] = {x, y};
    state.stick[1] = {x2, y2};
    state.stick[2] = {cross_x, cross_y};
    state.buttons = buttons;
    GamepadState old;
    null_gamepad(pad, old);
    if (!(old == state))
        null_gamepad_set(pad, state);
}

// The joystick lines as the keyboard's sampling last computed them (port A,
// and port B's fire bits above), for the tests.
EMSCRIPTEN_KEEPALIVE int mo6_joystick_lines() { return keyboard.lines.joystick_a | keyboard.lines.joystick_b << 8; }

// The picture as RGBA, converted when a frame presented it since.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* mo6_picture()
{
    if (web_picture.changed)
        convert_web_picture();
    else
        web_picture.fresh = false;
    return web_picture.rgba.data();
}
EMSCRIPTEN_KEEPALIVE int mo6_picture_fresh() { return web_picture.fresh; }
EMSCRIPTEN_KEEPALIVE int mo6_picture_width() { return web_picture.width; }
EMSCRIPTEN_KEEPALIVE int mo6_picture_height() { return web_picture.height; }
EMSCRIPTEN_KEEPALIVE std::uint32_t mo6_border_rgb() { return web_picture.border_rgb; }

// The queued sound blocks, oldest first, copied into out (room for
// web_sound_queue_blocks blocks); returns how many, and empties the queue.
EMSCRIPTEN_KEEPALIVE int mo6_take_sound(std::uint8_t* out)
{
    const int n = web_sound.queued;
    for (int i = 0; i < n; ++i) {
        const int slot = (web_sound.first + i) % web_sound_queue_blocks;
        std::memcpy(out + i * block_samples, &web_sound.blocks[slot * block_samples], block_samples);
    }
    web_sound.first = 0;
    web_sound.queued = 0;
    return n;
}
EMSCRIPTEN_KEEPALIVE int mo6_sound_on() { return sound_on; }
// What the page plays for each mixed sample at the current volume: the
// host's output level (app/sound_output.h), 256 bytes into out.
EMSCRIPTEN_KEEPALIVE void mo6_output_levels(std::uint8_t* out)
{
    for (int s = 0; s < 256; ++s)
        out[s] = output_sample(static_cast<std::uint8_t>(s), sound_output.volume);
}

// A file the user gave the page, already written at path: a tape, a
// cartridge or a snapshot by its extension. Returns 0 when taken (with a
// warning, if any, in mo6_message); the reason otherwise is in mo6_message.
EMSCRIPTEN_KEEPALIVE int mo6_open(const char* path, const char* shown_name)
{
    message.clear();
    const std::string name = shown_name;
    auto has = [&](const char* ext) {
        const std::size_t n = name.size(), e = std::strlen(ext);
        return n > e && strcasecmp(name.c_str() + n - e, ext) == 0;
    };
    // What went in is told on the picture, as the window's menus tell it.
    if (has(".k7")) {
        if (insert_tape(path)) {
            show_message("tape inserted: " + tape.name + " (" + std::to_string(tape.image.size()) + " bytes)");
            return 0;
        }
        message = name + ": " + file_error_text(errno);
    } else if (has(".m5")) {
        if (load_memo5_file(path)) {
            show_message("cartridge inserted: " + cartridge.name);
            return 0;
        }
        message = name + ": " + file_error_text(errno);
    } else if (has(".m6s")) {
        std::string error;
        if (load_snapshot(path, error)) {
            show_message("state loaded: " + name);
            // It loads all the same, with the desktop program's warning.
            if (!snapshot_other_rom_images().empty())
                message = name + ": made with other ROM images: " + snapshot_other_rom_images();
            return 0;
        }
        // The loader names the file by its path in our file system.
        const std::string prefix = std::string(path) + ": ";
        message = name + ": " + (error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error);
    } else {
        message = name + ": not a tape (.k7), cartridge (.m5) or snapshot (.m6s)";
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE int mo6_save_state(const char* path)
{
    std::string error;
    if (save_snapshot(path, error))
        return 0;
    message = error;
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* mo6_message() { return message.c_str(); }
// The line the window draws over the picture's bottom left; the page shows
// it in its overlay.
EMSCRIPTEN_KEEPALIVE const char* mo6_picture_message() { return picture_message().c_str(); }
EMSCRIPTEN_KEEPALIVE const char* mo6_title() { return window_title().c_str(); }

// The toolbar's buttons: what the menus and the emulator's keys do.
EMSCRIPTEN_KEEPALIVE void mo6_action(const char* what)
{
    const std::string a = what;
    if (a == "rewind-tape") {
        rewind_tape();
        show_message(tape.inserted ? "tape rewound: " + tape.name : "no tape to rewind");
    }
    else if (a == "eject-tape")
        close_tape();
    else if (a == "pause")
        toggle_pause();
    else if (a == "warp")
        toggle_warp();
    else if (a == "soft-reset")
        soft_reset();
    else if (a == "hard-reset")
        hard_reset();
    else if (a == "sound")
        sound_on = !sound_on;
    else if (a == "fast-tape")
        fast_tape.enabled = !fast_tape.enabled;
    else if (a == "quick-save")
        quick_save();
    else if (a == "quick-load")
        quick_load();
    else if (a == "debugger")
        request_menu(3);
    update_title();
}
EMSCRIPTEN_KEEPALIVE int mo6_debugger_key(int ascii) { return web_debugger_key(ascii); }
EMSCRIPTEN_KEEPALIVE int mo6_debugger_open() { return web_debugger_open(); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* mo6_debugger_cells() { return web_debugger_cells(); }
EMSCRIPTEN_KEEPALIVE int mo6_paused() { return paused; }
// The user's speed, and whether the frames wait for the tick now (not while
// a tape is read fast).
EMSCRIPTEN_KEEPALIVE int mo6_paced() { return frame_pacing; }
EMSCRIPTEN_KEEPALIVE int mo6_frames_paced() { return frames_paced(); }
EMSCRIPTEN_KEEPALIVE int mo6_fast_tape() { return fast_tape.enabled; }
EMSCRIPTEN_KEEPALIVE int mo6_volume() { return sound_output.volume; }
EMSCRIPTEN_KEEPALIVE void mo6_set_volume(int volume) { set_sound_volume(volume); }
// A byte of the address space as the processor reads it, for the tests.
EMSCRIPTEN_KEEPALIVE int mo6_peek(int address) { return read_byte(static_cast<std::uint16_t>(address)) & 0xFF; }
EMSCRIPTEN_KEEPALIVE long mo6_frames_run() { return frames_run; }
}

int main()
{
    use_web_host();
    // The page calls mo6_start once its files are in place.
    emscripten_exit_with_live_runtime();
}
