#pragma once
// The PC screens that show the emulated display: the 320 x 200 surface for
// every mode, the 640 x 480 surface on which the 80-column mode shows all its
// dots (reached three seconds after the mode is chosen: until then the
// 320-pixel screen shows every other dot), and the debugger's text screen,
// during which stores change memory and draw nothing. Each change of PC
// screen reloads the palette table (video/palette.h) and redraws everything.
#include <cstdint>

#include <array>

#include "video/surfaces.h"
#include "video/palette.h"

struct ScreenState {
    std::uint8_t display_mode;  // last value written to 0xA7DC; 0 after a reset
    ScreenKind picture_kind;    // the picture last shown, for screenshots from the text screen
};

extern ScreenState screen_state;

// The PC screen shown changes kind (a mode change, the 80-column switch,
// the debugger's text screen): the host presents that surface from then on
// and sets screen_kind. Unset by the program, screen_kind alone follows.
struct ScreenHooks {
    void (*set_screen)(ScreenKind kind);
};
extern ScreenHooks screen_hooks;

constexpr std::uint8_t mode_80_columns = 0x2A;

// The screen that suits the display mode, with every position redrawn.
void screen_setup();
// The text screen of the debugger; screen_setup brings the picture back.
void text_screen();
// The 80-column display moves to the 640 x 480 screen (the frame loop calls
// it when tick_count reaches wide_switch_tick).
void wide_switch();
// The write to 0xA7DC.
void set_display_mode(std::uint8_t value);
// After a snapshot is restored: the screen of screen_state.picture_kind with
// the colours it showed (PC palette entries 0..22), every position redrawn.
void restore_picture(const std::array<PcColour, palette_table_size>& shown);
// Renders positions 0..7999 in order.
void redraw_all();
