#include "core/frame.h"

#include <chrono>
#include <cstdio>

#include "core/hotkeys.h"
#include "core/options.h"
#include "core/run_control.h"
#include "core/session.h"
#include "core/settings.h"
#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "debugger/console.h"
#include "devices/cassette.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/sound.h"
#include "memory/pages.h"
#include "platform/host.h"
#include "platform/key_script.h"
#include "ui/menus.h"
#include "video/render.h"
#include "video/screen.h"

std::atomic<std::uint32_t> tick_count{0};
int menu_request = 0;
bool stop_flag = false;
bool redraw_pending = false;
bool frame_pacing = true;
std::uint8_t sync_register = 0;
std::uint32_t wide_switch_tick = 0;

static std::uint32_t saved_tick = 0;
static std::uint32_t presented_tick = 0;

void timer_tick() { tick_count.fetch_add(1, std::memory_order_relaxed); }

// The program reads the status register from its cell, so every move of a
// raster bit goes there at once.
static void set_sync(std::uint8_t bit)
{
    sync_register |= bit;
    io_page[0x7E7] = sync_register;
}

static void clear_sync(std::uint8_t bit)
{
    sync_register &= static_cast<std::uint8_t>(~bit);
    io_page[0x7E7] = sync_register;
}

// Runs the processor up to target: the cycle target and stop_flag are the
// only tests per instruction. An instruction that overshoots shortens the next burst.
static inline void burst(std::uint32_t target)
{
    while (frame_cycles < target && !stop_flag)
        execute_instruction();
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
// 40 cycles are running, or -1, and the pair of positions it reaches next.
static int raster_row = -1;
static std::uint32_t raster_pair = 0;

void display_changed()
{
    redraw_pending = true;
    if (raster_row >= 0 && raster_pair < 20)
        render_row(static_cast<std::uint32_t>(raster_row), 2 * raster_pair);
}

// The visible lines of a frame that redraws the whole screen. The raster
// reaches two byte positions ahead of each 2-cycle slice of a line's middle
// 40 cycles: row y is drawn whole as its middle cycles begin, and a mode or
// bank change in slice k draws the rest of the row again from pair k + 1
// (display_changed), so a change made part-way along a row shows from the
// next positions on. Stores behind or ahead of the raster draw themselves.
static void run_rendering_lines(std::uint32_t& line_target)
{
    for (int line = 0; line < visible_lines; ++line) {
        keyboard_sample();
        burst(line_target += 12);
        set_sync(sync_in_line);
        render_row(static_cast<std::uint32_t>(line), 0);
        raster_row = line;
        for (std::uint32_t slice = 0; slice < 20; ++slice) {
            raster_pair = slice + 1;
            burst(line_target += 2);
        }
        raster_row = -1;
        clear_sync(sync_in_line);
        burst(line_target += 12);
    }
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
    switch (menu_request) {
    case 2: {
        const bool pacing = frame_pacing, sound = sound_on;
        options_menu();
        // A headless run's menu is a script's: it leaves the user's settings alone.
        if (!host.headless)
            remember_menu_choices(pacing != frame_pacing, sound != sound_on);
        break;
    }
    case 3:
        text_screen();
        debugger_console();
        // The debugger's own runs counted into frame_cycles. Carried whole, a
        // run of a few seconds would leave minutes of frames with no
        // instruction: the machine would look frozen. Only the overshoot
        // within the frame is kept.
        frame_cycles %= cycles_per_frame;
        screen_setup();
        break;
    default:
        main_menu();
        break;
    }
    host.install_keyboard();
    menu_request = 0;
    // The options menu may have changed the speed.
    update_title();
}

static void wait_for_tick()
{
    while (tick_count.load(std::memory_order_relaxed) == saved_tick)
        host.yield();
    saved_tick = tick_count.load(std::memory_order_relaxed);
}

// A paused run: the picture stays, the sound is silent, and once a tick the
// keys are looked at for the emulator's own keys and the menus. A headless
// run whose --keys script has nothing left to unpause it goes on instead of
// waiting for ever.
static void paused_frame()
{
    keyboard_sample();
    host.present();
    host.end_frame();
    if (hotkey_end_frame())
        key_tables_changed();
    title_end_frame();
    wait_for_tick();
    if (host.headless && !options.keys.empty() && key_script_pending() == 0)
        toggle_pause();
}

// The gate array's frame interrupt. The divisor comes from the 0xA7C7 cell,
// which no register writes: it is 1 unless memory was loaded over the cell.
static void frame_interrupt()
{
    const std::uint32_t divisor = (io_page[0x7C7] & 0xFF) / 10 + 1;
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
    return wide_switch_tick != 0 && static_cast<std::int32_t>(now - wide_switch_tick) >= 0;
}

bool run_frame()
{
    if (menu_request != 0)
        serve_request();
    serve_hotkeys();
    if (paused) {
        paused_frame();
        return false;
    }
    std::uint32_t line_target = 0;
    keyboard_sample();
    run_lines(lines_above, line_target);
    set_sync(sync_visible);
    if (redraw_pending) {
        redraw_pending = false;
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

    // The rest of the frame, CWAI or not, up to its last cycle.
    while (frame_cycles < cycles_per_frame)
        execute_instruction();
    frame_cycles -= cycles_per_frame;

    fill_sound_block();
    // Unpaced, frames come far faster than a display can show them: one
    // picture a tick is all the window needs.
    const std::uint32_t now = tick_count.load(std::memory_order_relaxed);
    if (frame_pacing || now != presented_tick) {
        host.present();
        presented_tick = now;
    }
    host.end_frame();
    if (hotkey_end_frame())
        key_tables_changed();
    title_end_frame();
    if (frame_pacing)
        wait_for_tick();
    saved_tick = tick_count.load(std::memory_order_relaxed);
    sync_sound_voice();
    if (stop_flag) {
        frame_cycles = 0;
        stop_flag = false;
    }
    return true;
}

void machine_reset()
{
    cell_at(0x20FE) = 0;
    mouse_reset();
    display_mode = 0;
    system_register = 0x26;  // counts from the next remapping; nothing is applied now
    io_page[0x7DC] = 0;
    screen_setup();
    wide_switch_tick = 0;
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
    start_sound();
    screen_setup();
    machine_reset();
    menu_request = 0;
    saved_tick = 0;
    presented_tick = ~0u;
    if (!options.screenshot.empty())
        add_exit_step(write_screenshot);
    if (options.screen_checksum)
        add_exit_step(print_screen_checksum);
    update_title();
    if (options.bench) {
        bench_start = std::chrono::steady_clock::now();
        add_exit_step(print_bench);
    }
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
        if (run_frame())
            frame_finished();
        end_if_stopped();
        if (host.quit_requested()) {
            close_tape();
            end_program(0);
        }
    }
}
