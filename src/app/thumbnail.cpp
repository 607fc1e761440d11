#include "app/thumbnail.h"

#include <array>

#include "app/snapshot_sections.h"
#include "video/render.h"

Thumbnail picture_thumbnail()
{
    const bool wide = screen_kind == ScreenKind::Wide;
    const std::uint8_t* picture = picture_pixels(wide ? ScreenKind::Wide : ScreenKind::Vga);
    const int picture_w = wide ? wide_width : vga_width, picture_h = wide ? wide_height : vga_height;

    Thumbnail t;
    t.width = thumbnail_width;
    t.height = thumbnail_height;
    t.pixels.resize(static_cast<std::size_t>(t.width) * t.height);
    // Palette index to the thumbnail's own, as colours are met.
    std::array<int, 256> own;
    own.fill(-1);
    std::array<std::uint16_t, 256> count{};
    for (int ty = 0; ty < t.height; ++ty) {
        const int y0 = ty * picture_h / t.height, y1 = (ty + 1) * picture_h / t.height;
        for (int tx = 0; tx < t.width; ++tx) {
            const int x0 = tx * picture_w / t.width, x1 = (tx + 1) * picture_w / t.width;
            // The block's commonest index; the first met wins a tie, so a
            // picture gives the same thumbnail every time.
            std::uint8_t best = picture[y0 * picture_w + x0];
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const std::uint8_t index = picture[y * picture_w + x];
                    if (++count[index] > count[best])
                        best = index;
                }
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    count[picture[y * picture_w + x]] = 0;
            if (own[best] < 0) {
                own[best] = static_cast<int>(t.colours.size());
                t.colours.push_back(get_pc_colour(best));
            }
            t.pixels[static_cast<std::size_t>(ty) * t.width + tx] = static_cast<std::uint8_t>(own[best]);
        }
    }
    return t;
}

void write_thumbnail(SnapshotWriter& w, const Thumbnail& t)
{
    w.u16(static_cast<std::uint32_t>(t.width));
    w.u16(static_cast<std::uint32_t>(t.height));
    if (t.empty())
        return;
    w.u16(static_cast<std::uint32_t>(t.colours.size()));
    for (const PcColour& c : t.colours)
        w.u8(c.r), w.u8(c.g), w.u8(c.b);
    w.bytes(t.pixels.data(), t.pixels.size());
}

Thumbnail read_thumbnail(SnapshotReader& r)
{
    Thumbnail t;
    const std::uint32_t width = r.u16(), height = r.u16();
    if (width == 0 && height == 0)
        return t;
    if (width == 0 || height == 0 || width > thumbnail_width_limit || height > thumbnail_height_limit) {
        r.bad = true;
        return t;
    }
    const std::uint32_t colours = r.u16();
    if (colours == 0 || colours > thumbnail_colour_limit || r.left != colours * 3 + width * height) {
        r.bad = true;
        return t;
    }
    t.colours.resize(colours);
    for (PcColour& c : t.colours) {
        c.r = static_cast<std::uint8_t>(r.below(64, r.u8()));
        c.g = static_cast<std::uint8_t>(r.below(64, r.u8()));
        c.b = static_cast<std::uint8_t>(r.below(64, r.u8()));
    }
    t.pixels.resize(width * height);
    r.copy(t.pixels.data(), t.pixels.size());
    for (std::uint8_t& p : t.pixels)
        p = static_cast<std::uint8_t>(r.below(colours, p));
    if (r.bad)
        return Thumbnail{};
    t.width = static_cast<int>(width);
    t.height = static_cast<int>(height);
    return t;
}
