/*
 * Stores the display mode value and asks the host for the Vga or Text screen.
 */
#include "video/screen.h"

#include "platform/host.h"

std::uint8_t display_mode = 0;

void screen_setup() { host.set_screen(ScreenKind::Vga); }
void text_screen() { host.set_screen(ScreenKind::Text); }
void wide_switch() {}
void set_display_mode(std::uint8_t value) { display_mode = value; }
void redraw_all() {}
