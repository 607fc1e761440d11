#pragma once
// The gate array's palette: 16 colours of 12 bits (4 bits each of red, green
// and blue) written two bytes at a time through the palette port 0xA7DA, with
// the pointer 0xA7DB choosing the byte, and a border colour chosen among the
// 16 by the system register 0xA7DD.
//
// On the PC side emulated colour n shows as palette index n + 1 and index 0
// always holds the border colour, so the border follows its colour. The
// 23-entry palette table is the PC palette as it was last saved: every
// change of PC screen reloads it, so colours survive the 80-column screen and
// the debugger. A PC palette entry is written only when its colour changes.
#include <array>
#include <cstdint>

#include "video/surfaces.h"

constexpr int palette_table_size = 23;
constexpr int wide_border_entry = 17;  // black, the border of the 640 x 480 screen

struct PaletteState {
    // Colour n: byte 2n holds green (bits 4..7) and red (bits 0..3); byte
    // 2n+1 holds blue in bits 0..3 and reads back with bits 5..7 set.
    std::array<std::uint8_t, 32> bytes;
    std::uint8_t pointer;  // 0..31
    std::uint8_t border;   // 0..15
    std::array<PcColour, palette_table_size> table;
};

extern PaletteState palette_state;

// The gate array's 4-bit levels as 6-bit PC levels.
constexpr std::array<std::uint8_t, 16> level_table = {0,  25, 32, 37, 41, 44, 46, 49,
                                                      51, 53, 55, 57, 59, 61, 62, 63};


// Start-of-run values: palette bytes 0, pointer 0, border 0, the table's
// initial colours (colour 0 red, colour 1 green and so on).
void reset_palette();

// A write to 0xA7DA: the byte at the pointer, its colour, the pointer moves on.
void palette_data_write(std::uint8_t value);
void set_palette_pointer(std::uint8_t value);

// n 0..15, value 12 bits (red 0..3, green 4..7, blue 8..11).
void set_colour(int n, std::uint32_t value);
void set_border(int n);

// Copies between the palette table and the live PC palette, entries first..last.
void save_palette_table(int first, int last);
void load_palette_table(int first, int last);
