#include "app/frame_loop.h"

#include <chrono>
#include <cstdio>

#include "app/fast_tape.h"
#include "app/host.h"
#include "app/hotkeys.h"
#include "app/key_script.h"
#include "app/options.h"
#include "app/rewind.h"
#include "app/run_control.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/sound_output.h"
#include "app/sound_voice.h"
#include "app/state_files.h"
#include "cpu/cpu_state.h"
#include "devices/cassette.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/sound.h"
#include "frame/frame.h"
#include "machine.h"
#include "video/screen.h"
#include "app/picture_files.h"

bool frame_pacing = true;
bool frames_paced() { return frame_pacing && !fast_tape.active; }
static MenuHandlers menu_handlers{};

static std::uint32_t saved_tick = 0;
static std::uint32_t presented_tick = 0;

void install_menu_handlers(const MenuHandlers& handlers) { menu_handlers = handlers; }

// Menus and the debugger run between frames, with no instruction executing.
// The machine's keyboard is handed over for the time they run: keys typed in a
// dialog or the console, and keys still held when it closes, never reach the
// emulated keyboard.
static void serve_request()
{
    silence_sound();
    mouse_detach();
    host.remove_keyboard();
    if (frame_state.menu_request == 2) {
        const bool pacing = frame_pacing, sound = sound_on, tape = fast_tape.enabled;
        const int volume = sound_output.volume;
        if (menu_handlers.options_menu)
            menu_handlers.options_menu();
        // A headless run's menu is a script's: it leaves the user's settings alone.
        if (!host.headless)
            remember_menu_choices(pacing != frame_pacing, sound != sound_on, tape != fast_tape.enabled,
                                  volume != sound_output.volume);
    } else if (void (*handler)() = frame_state.menu_request == 3 ? menu_handlers.debugger : menu_handlers.main_menu) {
        handler();
    }
    host.install_keyboard();
    frame_state.menu_request = 0;
    // The options menu may have changed the speed.
    update_title();
}

void open_slot_list()
{
    if (!menu_handlers.slot_list)
        return;
    silence_sound();
    mouse_detach();
    host.remove_keyboard();
    menu_handlers.slot_list();
    host.install_keyboard();
    update_title();
}

// Sleeps until the timer's next tick: the tick wakes the waiting thread.
static void wait_for_tick()
{
    // Without a timer (headless, not in real time) only the frame ends move
    // the clock, and a recorded run's clock may stand still: no tick is coming.
    if (host.headless && !options.realtime) {
        saved_tick = tick_count.load(std::memory_order_relaxed);
        return;
    }
    tick_count.wait(saved_tick, std::memory_order_relaxed);
    saved_tick = tick_count.load(std::memory_order_relaxed);
}

// What every frame ends with, whether the machine ran or not.
static void end_frame_services()
{
    host.end_frame();
    if (hotkey_end_frame())
        key_tables_changed();
    title_end_frame();
}

// The end of a frame in which the machine did not run (paused, rewinding):
// the picture shown, then a tick's wait even when pacing is off.
static void idle_frame_end()
{
    host.present();
    end_frame_services();
    wait_for_tick();
}

// A paused run: the picture stays, the sound is silent, and once a tick the
// keys are looked at for the emulator's own keys and the menus. A headless
// run whose --keys script has nothing left to unpause it goes on instead of
// waiting for ever.
static void paused_frame()
{
    keyboard_sample();
    idle_frame_end();
    if (host.headless && !options.keys.empty() && key_script_pending() == 0)
        toggle_pause();
}

static bool rewind_requested = false;
static bool rewound = false;  // the last frame stepped back instead of running
void request_rewind() { rewind_requested = true; }
bool frame_rewound() { return rewound; }

bool run_frame()
{
    if (frame_state.menu_request != 0)
        serve_request();
    serve_hotkeys();
    frame_tick = tick_count.load(std::memory_order_relaxed);
    rewound = rewind_requested;
    if (rewind_requested) {
        // Counted as a frame: a script that holds the keys for ever still ends.
        rewind_requested = false;
        rewind_frame();
        return true;
    }
    if (paused) {
        paused_frame();
        return false;
    }
    // Nothing asks the machine to stop yet: a stopped frame would come back
    // here unfinished, and the next call goes on with it.
    if (!machine_frame())
        return false;
    fast_tape_end_frame();
    write_sound_block();

    // Unpaced, frames come far faster than a display can show them: one
    // picture a tick is all the window needs.
    const bool paced = frames_paced();
    const std::uint32_t now = tick_count.load(std::memory_order_relaxed);
    if (paced || now != presented_tick) {
        host.present();
        presented_tick = now;
    }
    end_frame_services();
    if (paced)
        wait_for_tick();
    saved_tick = tick_count.load(std::memory_order_relaxed);
    sync_sound_voice();
    return true;
}

void resync_frame_pacing()
{
    saved_tick = tick_count.load(std::memory_order_relaxed);
    presented_tick = ~0u;
}

static std::chrono::steady_clock::time_point bench_start;

static void print_bench()
{
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - bench_start).count();
    const double fps = seconds > 0 ? frames_run / seconds : 0;
    std::printf("%ld frames in %.3f s: %.0f frames/s, %.2f emulated MHz\n", frames_run, seconds, fps,
                fps * cycles_per_frame / 1e6);
}

void frame_loop_start()
{
    frame_cycles = 0;
    tick_count = 0;
    // Headless runs go as fast as they can unless asked for real time.
    frame_pacing = host.headless ? options.realtime && !options.bench : !options.fast;
    fast_tape = FastTapeState{};
    fast_tape.enabled = options.fast_tape;
    fast_tape.bits_seen = tape_bits_read;
    sound_output.muted = false;
    sound_output.volume = options.volume;
    host.install_keyboard();
    host.start_timer();
    // A --wav FIFO waits in its open for a reader. A stop signal there lets
    // the start go on, so that the outputs are in place when frame_loop
    // ends the run before its first frame.
    if (!start_sound() && stop_signal() == 0)
        end_program(output_failure_status);
    machine_start();
    saved_tick = 0;
    presented_tick = ~0u;
    if (!options.screenshot.empty())
        add_exit_step(write_screenshot);
    if (options.screen_checksum)
        add_exit_step(print_screen_checksum);
    update_title();
    start_state_files();
    // A replayed recording's clock starts where the recorded run found it.
    std::uint32_t start_tick = 0;
    if (host.headless && !options.realtime && key_script_start_tick(start_tick)) {
        tick_count = start_tick;
        resync_frame_pacing();
    }
    if (options.bench) {
        bench_start = std::chrono::steady_clock::now();
        add_exit_step(print_bench);
    }
}

// A frame of rewind: no instruction runs; every rewind_step_ticks ticks the
// machine goes back one snapshot, shown at once. The tick wait holds even
// when pacing is off, so the steps stay visible.
void rewind_frame()
{
    static std::uint32_t step_tick = 0;
    // The keys are looked at as in a paused frame: the rewind key's release
    // is seen there. The step that follows puts back whatever the sampling
    // changed.
    keyboard_sample();
    const std::uint32_t now = tick_count.load(std::memory_order_relaxed);
    if (static_cast<std::uint32_t>(now - step_tick) >= static_cast<std::uint32_t>(rewind_step_ticks) &&
        rewind_step())
        step_tick = tick_count.load(std::memory_order_relaxed);
    idle_frame_end();
}

void frame_loop()
{
    frame_loop_start();
    // A signal that came during the start-up ends the run before any frame.
    end_if_stopped();
    // frame_finished ends the run after a frame; a run of no frames ends here.
    if (options.frames == 0)
        end_program(options.exit_on ? exit_on_timeout_status : 0);
    for (;;) {
        if (run_frame()) {
            if (!frame_rewound())
                rewind_record();
            frame_finished();
        }
        end_if_stopped();
        if (host.quit_requested())
            end_program(0);
    }
}
