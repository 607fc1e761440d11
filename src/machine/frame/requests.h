#pragma once
#include <cstdint>

// What the subsystems ask of the frame, without reaching into it: a menu
// served between two frames by the program above, a full redraw in the next
// frame, the machine's reset, the status register's own bits and the
// 80-column switch.

// 1 the main menu, 2 the options menu, 3 the debugger.
void request_menu(int which);
// A display mode or displayed-bank change: the next frame redraws the whole
// picture in raster order, and a frame redrawing now draws the rest of the
// current row again from the raster's next positions.
void display_changed();

// A write to the status register 0xA7E7: bits 7 and 5 stay the raster's.
void status_register_write(std::uint8_t value);
// The 80-column mode was chosen: the 640 x 480 screen comes three seconds
// on (wide_switch); cancelled by any other mode.
void schedule_wide_switch();
void cancel_wide_switch();

// Whether a request waits to be served.
bool menu_pending();
// The next frame re-renders the whole picture in raster order.
void request_redraw();
void machine_reset();
