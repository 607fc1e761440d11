#include "frame/frame.h"

#include <chrono>
#include <cstdio>

#include "app/hotkeys.h"
#include "app/options.h"
#include "app/run_control.h"
#include "app/rewind.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/state_files.h"
#include "frame/debug_hook.h"
#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "devices/cassette.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/sound.h"
#include "memory/pages.h"
#include "app/host.h"
#include "app/key_script.h"
#include "video/render.h"
#include "video/screen.h"

std::atomic<std::uint32_t> tick_count{0};
std::uint32_t frame_tick = 0;
FrameState frame_state{};
DebugHook debug_hook{};
bool frame_pacing = true;
static MenuHandlers menu_handlers{};

static std::uint32_t saved_tick = 0;
static std::uint32_t presented_tick = 0;

void request_menu(int which) { frame_state.menu_request = which; }
void status_register_write(std::uint8_t value)
{
    frame_state.sync_register = static_cast<std::uint8_t>((frame_state.sync_register & 0xA0) | (value & 0x5F));
    memory.io_page[0x7E7] = frame_state.sync_register;
}

void schedule_wide_switch()
{
    frame_state.wide_switch_tick = tick_count.load(std::memory_order_relaxed) + wide_switch_delay;
}

void cancel_wide_switch() { frame_state.wide_switch_tick = 0; }

bool menu_pending() { return frame_state.menu_request != 0; }
void request_redraw() { frame_state.redraw_pending = true; }
void install_menu_handlers(const MenuHandlers& handlers) { menu_handlers = handlers; }

static std::atomic<bool> clock_stopped{false};
void stop_clock() { clock_stopped = true; }

void timer_tick()
{
    if (clock_stopped.load(std::memory_order_relaxed))
        return;
    tick_count.fetch_add(1, std::memory_order_relaxed);
    tick_count.notify_all();
}

// The program reads the status register from its cell, so every move of a
// raster bit goes there at once.
static void set_sync(std::uint8_t bit)
{
    frame_state.sync_register |= bit;
    memory.io_page[0x7E7] = frame_state.sync_register;
}

static void clear_sync(std::uint8_t bit)
{
    frame_state.sync_register &= static_cast<std::uint8_t>(~bit);
    memory.io_page[0x7E7] = frame_state.sync_register;
}

// A burst while the debugger watches: its hooks around every instruction.
// Kept out of line so that the plain burst stays as small as it was.
[[gnu::noinline]] static void checked_burst(std::uint32_t target, bool honour_stop)
{
    while (frame_cycles < target && !(honour_stop && frame_state.stop_flag)) {
        debug_hook.before();
        execute_instruction();
        debug_hook.after();
    }
}

// Runs the processor up to target, or until CWAI stops the frame's bursts.
// An instruction that overshoots shortens the next burst.
static inline void burst(std::uint32_t target)
{
    if (debug_hook.active) [[unlikely]]
        return checked_burst(target, true);
    cpu_burst(target);
}

void run_lines(int n, std::uint32_t& line_target)
{
    for (int line = 0; line < n; ++line) {
        keyboard_sample();
        burst(line_target += 12);
        set_sync(sync_in_line);
        burst(line_target += 40);
        clear_sync(sync_in_line);
        burst(line_target += 12);
    }
}

// The raster of a frame that redraws the whole screen: the row whose middle
// 40 cycles are running, or -1, and the cycle those middle cycles began at.
// The raster reaches two byte positions ahead of each 2-cycle slice of them:
// an instruction that began in slice k sees it at pair k + 1.
static int raster_row = -1;
static std::uint32_t raster_middle = 0;

static std::uint32_t raster_pair()
{
    return (instruction_start_cycles - raster_middle) / 2 + 1;
}

void display_changed()
{
    frame_state.redraw_pending = true;
    if (raster_row >= 0 && raster_pair() < 20)
        render_row(static_cast<std::uint32_t>(raster_row), 2 * raster_pair());
}

// A store through a plain page into the displayed bank: the row being drawn
// was drawn whole as its middle cycles began, and the raster has yet to
// fetch the positions from its next pair on.
void raster_store(std::uint32_t index)
{
    if (raster_row >= 0 && index / 40 == static_cast<std::uint32_t>(raster_row) && index % 40 >= 2 * raster_pair())
        render_position(index);
}

// The visible lines of a frame that redraws the whole screen. The raster
// reaches two byte positions ahead of each 2-cycle slice of a line's middle
// 40 cycles, which run as one burst: the slice of an instruction follows
// from the cycle it began at. Row y is drawn whole as its middle cycles
// begin, and a mode or bank change in slice k draws the rest of the row
// again from pair k + 1
// (display_changed), so a change made part-way along a row shows from the
// next positions on. Stores into screen pages draw themselves, behind or
// ahead of the raster; stores through the plain pages of the displayed bank
// show only ahead of it (raster_store).
static void run_rendering_lines(std::uint32_t& line_target)
{
    watch_displayed_bank(true);
    for (int line = 0; line < visible_lines; ++line) {
        keyboard_sample();
        burst(line_target += 12);
        set_sync(sync_in_line);
        render_row(static_cast<std::uint32_t>(line), 0);
        raster_row = line;
        raster_middle = line_target;
        burst(line_target += 40);
        raster_row = -1;
        clear_sync(sync_in_line);
        burst(line_target += 12);
    }
    watch_displayed_bank(false);
}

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
        const bool pacing = frame_pacing, sound = sound_on;
        if (menu_handlers.options_menu)
            menu_handlers.options_menu();
        // A headless run's menu is a script's: it leaves the user's settings alone.
        if (!host.headless)
            remember_menu_choices(pacing != frame_pacing, sound != sound_on);
    } else if (void (*handler)() = frame_state.menu_request == 3 ? menu_handlers.debugger : menu_handlers.main_menu) {
        handler();
    }
    host.install_keyboard();
    frame_state.menu_request = 0;
    // The options menu may have changed the speed.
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

// The gate array's frame interrupt. The divisor comes from the 0xA7C7 cell,
// which no register writes: it is 1 unless memory was loaded over the cell.
static void frame_interrupt()
{
    const std::uint32_t divisor = (memory.io_page[0x7C7] & 0xFF) / 10 + 1;
    if (tick_count.load(std::memory_order_relaxed) % divisor != 0)
        return;
    pack_cc();
    if (!(cpu_state.CC & CC_I))
        irq_entry();
}

// The 80-column switch comes three seconds after the mode was chosen. A frame
// slower than a tick can step over the exact tick, so any tick at or past it
// counts.
static bool wide_switch_due()
{
    const std::uint32_t now = tick_count.load(std::memory_order_relaxed);
    return frame_state.wide_switch_tick != 0 && static_cast<std::int32_t>(now - frame_state.wide_switch_tick) >= 0;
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
    std::uint32_t line_target = 0;
    keyboard_sample();
    run_lines(lines_above, line_target);
    set_sync(sync_visible);
    if (frame_state.redraw_pending) {
        frame_state.redraw_pending = false;
        run_rendering_lines(line_target);
    } else {
        run_lines(visible_lines, line_target);
    }
    keyboard_sample();
    clear_sync(sync_visible);
    run_lines(lines_below, line_target);
    if (wide_switch_due())
        wide_switch();
    frame_interrupt();

    // The rest of the frame, CWAI, SYNC or not, up to its last cycle.
    if (debug_hook.active)
        checked_burst(cycles_per_frame, false);
    cpu_run_through(cycles_per_frame);
    frame_cycles -= cycles_per_frame;

    fill_sound_block();
    // Unpaced, frames come far faster than a display can show them: one
    // picture a tick is all the window needs.
    const std::uint32_t now = tick_count.load(std::memory_order_relaxed);
    if (frame_pacing || now != presented_tick) {
        host.present();
        presented_tick = now;
    }
    end_frame_services();
    if (frame_pacing)
        wait_for_tick();
    saved_tick = tick_count.load(std::memory_order_relaxed);
    sync_sound_voice();
    if (frame_state.stop_flag) {
        frame_cycles = 0;
        frame_state.stop_flag = false;
    }
    return true;
}

void resync_frame_pacing()
{
    saved_tick = tick_count.load(std::memory_order_relaxed);
    presented_tick = ~0u;
}

void machine_reset()
{
    cell_at(0x20FE) = 0;
    mouse_reset();
    screen_state.display_mode = 0;
    memory.system_register = 0x26;  // counts from the next remapping; nothing is applied now
    memory.io_page[0x7DC] = 0;
    screen_setup();
    frame_state.wide_switch_tick = 0;
    cpu_reset();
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
    host.install_keyboard();
    host.start_timer();
    // A --wav FIFO waits in its open for a reader. A stop signal there lets
    // the start go on, so that the outputs are in place when frame_loop
    // ends the run before its first frame.
    if (!start_sound() && stop_signal() == 0)
        end_program(output_failure_status);
    screen_setup();
    machine_reset();
    frame_state.menu_request = 0;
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
