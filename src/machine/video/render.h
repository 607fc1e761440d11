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
#include <array>
#include <cstdint>

constexpr std::uint32_t screen_positions = 8000;  // 200 rows of 40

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
