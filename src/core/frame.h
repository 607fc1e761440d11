#pragma once
// The frame loop owns time: a frame is 19968 processor cycles, 312 lines of
// 64 cycles (50 above the picture, 200 visible, 50 below, and 768 cycles with
// no line structure). It interleaves processor bursts with the gate array's
// raster bits, the keyboard poll, rendering, the frame interrupt, sound and
// the menu requests, and paces itself on a 50 Hz host tick.
//
// What a program polling 0xA7E7 sees: bit 7 is 1 during the 200 visible
// lines and 0 otherwise; bit 5 is 1 during the middle 40 cycles of each of
// the 300 lines and 0 in the 12 cycles at either end and in the final 768.
#include <atomic>
#include <cstdint>

constexpr std::uint32_t cycles_per_frame = 19968;
constexpr std::uint32_t cycles_per_line = 64;
constexpr int lines_above = 50, visible_lines = 200, lines_below = 50;

// Bits of the status register 0xA7E7 that the frame loop drives.
constexpr std::uint8_t sync_visible = 0x80;  // inside the 200 visible lines
constexpr std::uint8_t sync_in_line = 0x20;  // inside a line's middle 40 cycles

extern std::atomic<std::uint32_t> tick_count;
extern int menu_request;         // 0 none, 1 main menu, 2 options, 3 debugger
extern bool stop_flag;           // set by CWAI: the frame's bursts are empty
extern bool redraw_pending;      // next frame re-renders in raster order
extern bool frame_pacing;        // wait for a new tick at each frame end
extern std::uint8_t sync_register;       // 0xA7E7
extern std::uint32_t wide_switch_tick;   // 0: no 80-column switch pending

// The host timer callback: counts 50 ticks a second and nothing else.
void timer_tick();

// A display mode or displayed-bank change: the next frame redraws the whole
// picture in raster order, and a frame redrawing now draws the rest of the
// current row again from the raster's next positions.
void display_changed();

void machine_reset();

// Runs n ordinary lines; line_target is the absolute cycle count that the
// bursts run up to, and grows by 64 per line.
void run_lines(int n, std::uint32_t& line_target);

// The loop's start (keyboard, timer, sound, screen, reset), then one frame at
// a time; frame_loop is the two together and never returns. Tests and the
// benchmark drive frames themselves. run_frame is false when the run is
// paused: no frame ran, only the keys and the picture were served.
void frame_loop_start();
bool run_frame();
[[noreturn]] void frame_loop();
