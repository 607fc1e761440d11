// The null host: headless runs and tests. It never calls the library (which
// fails without a display); time advances by one tick per frame unless the
// run asked for real time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "frame/frame.h"
#include "app/options.h"
#include "app/session.h"
#include "app/console.h"
#include "app/host.h"
#include "app/machine_hooks.h"
#include "app/key_script.h"

static bool null_init() { return true; }
static void null_close() {}
static void null_wait_start_key(const std::string&) {}
static void null_set_screen(ScreenKind kind) { screen_kind = kind; }
static void null_present() {}
static void null_set_title(const char* title) { null_window.title = title; }
static bool null_set_window(int scale, bool fullscreen)
{
    if (null_window.refuse_window)
        return false;
    null_window.scale = scale;
    null_window.fullscreen = fullscreen;
    return true;
}

static void null_start_timer()
{
    if (!options.realtime)
        return;
    std::thread([] {
        auto next = std::chrono::steady_clock::now();
        for (;;) {
            next += std::chrono::microseconds(20000);
            std::this_thread::sleep_until(next);
            timer_tick();
        }
    }).detach();
}

// Without real time the clock moves at frame ends only: one tick a frame,
// or as a recorded run's clock lines say.
static void null_end_frame()
{
    key_script_end_frame();
    if (!options.realtime) {
        tick_count.store(key_script_next_tick(tick_count.load(std::memory_order_relaxed)), std::memory_order_relaxed);
        tick_count.notify_all();
    }
}

static void null_rest(unsigned) {}
static void null_keyboard() {}
static void null_wait_key(std::uint8_t) { key_script_wait(); }
static void null_set_leds(int) {}
static bool null_start_sound(std::uint8_t*, int, int) { return false; }
static void null_sound_position(int) {}
static void null_sound_changed(int, int) {}
// Scripted console keys. A script that runs out must not leave a headless run
// waiting for ever: an empty queue reads as Escape, which backs out of every
// prompt, run and screen of the debugger.
static int null_console_read_key()
{
    int key;
    return stop_signal() == 0 && console_take_queued_key(key) ? key : key_escape;
}

static bool null_console_escape_pressed()
{
    // Each poll takes one scripted key, as if typed during the run: Escape
    // stops it and any other key is dropped, so a run that never meets its
    // condition still ends within a poll per queued key. An exhausted script
    // stops the run as a user at the keyboard would; a recorded run's looks
    // that found no Escape let it go on.
    return stop_signal() != 0 || console_take_queued_poll();
}

void use_null_host()
{
    connect_machine_hooks();
    load_key_script_option();
    host = Host{
        .headless = true,
        .init = null_init,
        .close = null_close,
        .wait_start_key = null_wait_start_key,
        .set_screen = null_set_screen,
        .present = null_present,
        .set_title = null_set_title,
        .set_window = null_set_window,
        .start_timer = null_start_timer,
        .end_frame = null_end_frame,
        .rest = null_rest,
        .install_keyboard = null_keyboard,
        .remove_keyboard = null_keyboard,
        .key_down = null_key_down,
        .key_held = null_key_down,
        .input_changes = null_input_changes,
        .wait_key = null_wait_key,
        .set_leds = null_set_leds,
        .mouse_attach = null_mouse_attach,
        .poll_mouse = null_poll_mouse,
        .gamepad = null_gamepad,
        .start_sound = null_start_sound,
        .sound_position = null_sound_position,
        .sound_changed = null_sound_changed,
        .console_read_key = null_console_read_key,
        .console_escape_pressed = null_console_escape_pressed,
        .quit_requested = [] { return stop_signal() != 0; },
    };
}
