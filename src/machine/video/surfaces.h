#pragma once
// The PC side of the picture, free of any host library: the core renders
// palette indexes (emulated colour + 1; index 0 is the border) into one of two
// indexed surfaces, and the host presents the current one once per frame
// through the live 256-entry palette. A palette change therefore shows on
// every pixel of that colour at the next present, with no redraw.
// The 320 x 200 surface's pixels are decoded when it is looked at: readers
// and writers outside the renderer take a surface from picture_pixels
// (video/render.h), never from these arrays.
#include <array>
#include <cstdint>

constexpr int vga_width = 320, vga_height = 200;
constexpr int wide_width = 640, wide_height = 480;

enum class ScreenKind : std::uint8_t { Vga, Wide, Text };

// A colour of the PC palette, 6-bit components (0..63) as VGA has them.
struct PcColour {
    std::uint8_t r, g, b;
    bool operator==(const PcColour&) const = default;
};

extern std::array<std::uint8_t, vga_width * vga_height> vga_surface;
extern std::array<std::uint8_t, wide_width * wide_height> wide_surface;
extern std::array<PcColour, 256> pc_palette;
extern ScreenKind screen_kind;

// The PC palette's get_color and set_color. A write that changes nothing is
// not made; pc_palette_writes counts the writes made, so the host knows when
// to rebuild its colour table and tests can see that nothing was rewritten.
extern std::uint32_t pc_palette_writes;
inline PcColour get_pc_colour(int index) { return pc_palette[index & 0xFF]; }
inline void set_pc_colour(int index, PcColour colour)
{
    PcColour& entry = pc_palette[index & 0xFF];
    if (entry == colour)
        return;
    entry = colour;
    ++pc_palette_writes;
}

// FNV-1a over the palette indexes of the surface of that kind, so that a
// picture can be compared whatever colours the palette gives it.
std::uint32_t surface_checksum(ScreenKind kind);
