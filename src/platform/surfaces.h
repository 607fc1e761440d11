#pragma once
// The PC side of the picture, free of any host library: the core renders
// palette indexes (emulated colour + 1; index 0 is the border) into one of two
// indexed surfaces, and the host presents the current one once per frame
// through the live 256-entry palette. A palette change therefore shows on
// every pixel of that colour at the next present, with no redraw.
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

// Writes the surface of the current kind (320 x 200 or 640 x 480) as a PNG
// through the live palette; false when the file cannot be written.
bool write_png(const char* path);
