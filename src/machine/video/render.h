#pragma once
// Rendering of the emulated screen into the PC surfaces. The picture is 200
// rows of 40 byte positions; position i takes its form byte f from cell
// 8192 + i and its colour byte c from cell i of the displayed RAM bank (bank
// 1 when bits 6..7 of the system register are not both 0, else bank 0), and
// the display mode (0xA7DC) turns the pair into 8 pixels (16 on the 640 x 480
// screen of the 80-column mode). Pixels are written as PC palette indexes,
// emulated colour + 1: index 0 is the border and no pixel uses it.
//
// Rendering is driven by stores: every store into screen memory re-renders
// its position at once, so nothing is drawn twice and full redraws happen
// only at mode changes.
//
// On the 320 x 200 screen a draw only records what the position shows (its
// form byte, colour byte and mode as they are at that moment) and the pixels
// are decoded from that record when the picture is looked at
// (picture_pixels). A frame that redraws in raster order then costs a copy
// of the screen's bytes, a frame run while nobody looks (warp, headless) is
// never decoded, and memory written after the raster passed cannot reach
// the picture, exactly as when the pixels were made at once.
#include <array>
#include <cstdint>

#include "video/surfaces.h"

constexpr std::uint32_t screen_positions = 8000;  // 200 rows of 40
constexpr std::uint32_t screen_rows = 200;

struct RenderState {
    // The inputs each position of the 320 x 200 surface was last drawn from.
    std::array<std::uint8_t, screen_positions> form, colour, mode;
    // Bit x of a row: position x is recorded and not yet decoded.
    std::array<std::uint64_t, screen_rows> waiting;
    bool any_waiting;
};
extern RenderState render_state;

// Wide screen geometry: every 5 emulated rows become 12 screen rows.
constexpr std::array<int, 5> wide_row_offset = {0, 2, 5, 7, 10};
constexpr std::array<int, 5> wide_row_height = {2, 3, 2, 3, 2};
constexpr int wide_row_top(int y) { return 12 * (y / 5) + wide_row_offset[y % 5]; }

// Re-renders byte position index (0..8191; positions above 7999 show
// nothing, and nothing is drawn while the text screen is up).
void render_position(std::uint32_t index);
// Positions from..39 of row 0..199 with one choice of the mode's decoder:
// the raster-order redraw of the frame loop.
void render_row(std::uint32_t row, std::uint32_t from);
// Decodes every recorded position into the 320 x 200 surface.
void finish_picture();
// The surface of that kind, whole: every reader and writer of a surface
// outside the renderer takes it from here.
std::uint8_t* picture_pixels(ScreenKind kind);
