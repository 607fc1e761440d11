#include "video/surfaces.h"

#include "video/render.h"

std::array<std::uint8_t, vga_width * vga_height> vga_surface{};
std::array<std::uint8_t, wide_width * wide_height> wide_surface{};
std::array<PcColour, 256> pc_palette{};
ScreenKind screen_kind = ScreenKind::Vga;
std::uint32_t pc_palette_writes = 0;

std::uint32_t surface_checksum(ScreenKind kind)
{
    const bool wide = kind == ScreenKind::Wide;
    const std::uint8_t* pixels = picture_pixels(kind);
    const std::size_t count = wide ? wide_surface.size() : vga_surface.size();
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < count; ++i)
        hash = (hash ^ pixels[i]) * 16777619u;
    return hash;
}
