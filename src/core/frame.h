#pragma once
// The frame loop owns time: a frame is 19968 processor cycles, 312 lines of
// 64 cycles (50 above the picture, 200 visible, 50 below, and 768 cycles with
// no line structure). It interleaves processor bursts with the gate array's
// raster bits, the keyboard poll, rendering, the frame interrupt, sound and
// the menu requests, and paces itself on a 50 Hz host tick.
#include <atomic>
#include <cstdint>

constexpr std::uint32_t cycles_per_frame = 19968;
constexpr std::uint32_t cycles_per_line = 64;

extern std::atomic<std::uint32_t> tick_count;
extern int menu_request;         // 0 none, 1 main menu, 2 options, 3 debugger
extern bool stop_flag;           // set by CWAI: the frame's bursts are empty
extern bool redraw_pending;      // next frame re-renders in raster order
extern bool frame_pacing;        // wait for a new tick at each frame end
extern std::uint8_t sync_register;       // 0xA7E7
extern std::uint32_t wide_switch_tick;   // 0: no 80-column switch pending

// The host timer callback: counts 50 ticks a second and nothing else.
void timer_tick();

void machine_reset();
[[noreturn]] void frame_loop();
