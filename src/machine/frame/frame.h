#pragma once
// A frame is 19968 processor cycles, 312 lines of 64 cycles (50 above the
// picture, 200 visible, 50 below, and 768 cycles with no line structure).
// The scheduler (machine.h) interleaves processor bursts with the gate
// array's raster bits, the keyboard poll, rendering, the frame interrupt and
// sound; the program above it paces frames on a 50 Hz host tick.
//
// What a program polling 0xA7E7 sees: bit 7 is 1 during the 200 visible
// lines and 0 otherwise; bit 5 is 1 during the middle 40 cycles of each of
// the 300 lines and 0 in the 12 cycles at either end and in the final 768.
#include <atomic>
#include <cstdint>

#include "frame/requests.h"

constexpr std::uint32_t cycles_per_frame = 19968;
constexpr std::uint32_t cycles_per_line = 64;
constexpr int lines_above = 50, visible_lines = 200, lines_below = 50;

// Bits of the status register 0xA7E7 that the frame drives.
constexpr std::uint8_t sync_visible = 0x80;  // inside the 200 visible lines
constexpr std::uint8_t sync_in_line = 0x20;  // inside a line's middle 40 cycles

constexpr std::uint32_t wide_switch_delay = 150;  // ticks: three seconds

// The host's 50 Hz clock, moved by the timer thread (the null host: once a
// frame). Snapshots carry it: the frame interrupt's divisor and the
// 80-column switch count in its ticks.
extern std::atomic<std::uint32_t> tick_count;
// tick_count as the frame's machine time began, once the menus and the
// emulator's own keys were served: what a recording notes of the clock.
extern std::uint32_t frame_tick;

// What the frame gives out between frames rides here too: menu_request is
// the menu key the program serves before the next frame.
struct FrameState {
    int menu_request;                // 0 none, 1 main menu, 2 options, 3 debugger
    bool stop_flag;                  // set by CWAI and SYNC: the frame's bursts are empty
    bool redraw_pending;             // next frame re-renders in raster order
    std::uint8_t sync_register;      // 0xA7E7
    std::uint32_t wide_switch_tick;  // 0: no 80-column switch pending
};

extern FrameState frame_state;

// The host timer callback: counts 50 ticks a second and nothing else.
void timer_tick();
// As the run ends: the clock stops, so that every output written at exit
// (a snapshot, a recording's last tick) sees the same time.
void stop_clock();
