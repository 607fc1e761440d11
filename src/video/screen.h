#pragma once
// The PC screen kinds of the emulated display: the 320 x 200 surface, the
// 640 x 480 surface of the 80-column mode (after a three-second delay), and
// the text screen of the debugger.
#include <cstdint>

extern std::uint8_t display_mode;  // last value written to 0xA7DC

void screen_setup();
void text_screen();
void wide_switch();
void set_display_mode(std::uint8_t value);
void redraw_all();
