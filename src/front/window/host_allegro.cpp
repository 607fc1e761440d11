// The Allegro 4 host: X11 window, timer thread, keyboard, mouse and sound.
// On Linux the library's callbacks run on threads of its own; they only touch
// atomics and queues that the program thread drains.
#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/frame.h"
#include "app/options.h"
#include "app/session.h"
#include "front/window/allegro_devices.h"
#include "front/window/allegro_window.h"
#include "app/console.h"
#include "front/window/display_watch.h"
#include "front/window/window_drops.h"
#include "front/window/window_identity.h"
#include "app/host.h"
#include "app/machine_hooks.h"
#include "app/key_script.h"
#include "app/key_help.h"

static bool allegro_started = false;

// The window's close button, reported on the library's own thread.
static std::atomic<bool> close_pressed{false};
static void on_close_button() { close_pressed = true; }
// A stop signal closes the window's waits as its close button does; a lost
// display ends the run here and now.
static bool allegro_quit_requested()
{
    end_if_display_lost();
    return close_pressed || stop_signal() != 0;
}

static bool allegro_host_init()
{
    use_quiet_background_manager();
    name_window_class();
    if (allegro_init() != 0)
        return false;
    allegro_started = true;
    install_timer();
    return true;
}

static void allegro_host_close()
{
    if (!allegro_started)
        return;
    close_window();
    allegro_exit();
    allegro_started = false;
}

[[noreturn]] static void no_window(bool fullscreen)
{
    std::fprintf(stderr, "mo6box: cannot open a %s: %s\n", fullscreen ? "full-screen display" : "window",
                 allegro_error);
    allegro_host_close();
    std::exit(1);
}

static void allegro_set_screen(ScreenKind kind)
{
    screen_kind = kind;
    // Keys typed for the machine are not commands for the debugger's console.
    if (kind == ScreenKind::Text && keyboard_driver)
        clear_keybuf();
    if (!window_holds(kind)) {
        // At scale 1 the window grows for the 640 x 480 screen or the
        // console, and shrinks back to the picture's size after.
        close_window();
        if (!open_window(options.scale, options.fullscreen))
            no_window(options.fullscreen);
    }
    if (!window_buffer && !open_window(options.scale, options.fullscreen))
        no_window(options.fullscreen);
    set_close_button_callback(on_close_button);
    watch_display();
}

static bool allegro_set_window(int scale, bool fullscreen)
{
    if (!fullscreen && !window_fits(scale))
        return false;
    const int old_scale = options.scale;
    const bool old_fullscreen = options.fullscreen;
    close_window();
    const bool opened = open_window(scale, fullscreen);
    // A mode the display refuses leaves no window: the one we had comes back.
    if (!opened) {
        close_window();
        if (!open_window(old_scale, old_fullscreen))
            no_window(old_fullscreen);
    }
    set_close_button_callback(on_close_button);
    watch_display();
    return opened;
}

// The banner's lines on the console screen until a key comes. The key is
// left alone: the keyboard's next installation counts it as held over, so the
// machine does not see it.
static void allegro_wait_start_key(const std::string& banner)
{
    if (!started_in_foreground_terminal())
        return;
    allegro_set_screen(ScreenKind::Text);
    console_reset();
    console_show_cursor(false);
    int row = 2;
    for (std::size_t start = 0; start <= banner.size() && row <= console_rows;) {
        std::size_t end = banner.find('\n', start);
        if (end == std::string::npos)
            end = banner.size();
        console_goto(2, row++);
        console_print("%.*s", static_cast<int>(std::min<std::size_t>(end - start, console_columns - 2)),
                      banner.c_str() + start);
        start = end + 1;
    }
    allegro_keyboard_on();
    clear_keybuf();
    for (;;) {
        present_window();
        // A stop signal ends the wait; the frame loop then ends the run.
        if (keypressed() || close_pressed || stop_signal() != 0)
            break;
        bool down = false;
        for (int k = 1; k < KEY_MAX; ++k)
            down |= key[k] != 0;
        if (down)
            break;
        rest(10);
    }
    allegro_keyboard_off();
    console_reset();
    if (close_pressed) {
        allegro_host_close();
        std::exit(0);
    }
}

static void allegro_start_timer()
{
    // From the background manager's thread, which wakes every 20 ms for the
    // library's functions anyway (allegro_background.cpp).
    background_tick(timer_tick);
}

static void allegro_end_frame()
{
    allegro_input_end_frame();
    poll_drops();
}
static void allegro_rest(unsigned ms) { rest(ms); }

void use_allegro_host()
{
    connect_machine_hooks();
    load_key_script_option();
    key_picture = allegro_key_picture;
    host = Host{
        .headless = false,
        .init = allegro_host_init,
        .close = allegro_host_close,
        .wait_start_key = allegro_wait_start_key,
        .set_screen = allegro_set_screen,
        .present = present_window,
        .set_title = set_title_text,
        .set_window = allegro_set_window,
        .start_timer = allegro_start_timer,
        .end_frame = allegro_end_frame,
        .rest = allegro_rest,
        .install_keyboard = allegro_keyboard_on,
        .remove_keyboard = allegro_keyboard_off,
        .key_down = allegro_key_down,
        .key_held = allegro_key_held,
        .input_changes = allegro_input_changes,
        .wait_key = allegro_wait_key,
        .set_leds = allegro_set_leds,
        .mouse_attach = allegro_mouse_attach,
        .poll_mouse = allegro_poll_mouse,
        .gamepad = allegro_gamepad,
        .start_sound = allegro_start_sound,
        .sound_position = allegro_sound_position,
        .sound_changed = allegro_sound_changed,
        .console_read_key = allegro_console_read_key,
        .console_escape_pressed = allegro_console_escape_pressed,
        .quit_requested = allegro_quit_requested,
    };
}
