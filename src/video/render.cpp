#include "video/render.h"

#include <bit>
#include <cstring>

#include "memory/pages.h"
#include "platform/surfaces.h"
#include "video/screen.h"

// Eight pixels are built in one 64-bit word, pixel p (from the left) in byte
// p of memory order, and stored with one write.
static_assert(std::endian::native == std::endian::little, "pixel words assume a little-endian host");

using Pixels = std::uint64_t;

constexpr Pixels every_pixel(std::uint8_t index) { return 0x0101010101010101ull * index; }

// expand[b]: 0xFF in pixel p where bit 7 - p of b is set.
static constexpr std::array<Pixels, 256> expand = [] {
    std::array<Pixels, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int p = 0; p < 8; ++p)
            if (b & (0x80 >> p))
                t[b] |= Pixels{0xFF} << (8 * p);
    return t;
}();

// even_bits[b]: bits 6, 4, 2, 0 of b packed into bits 3..0 (the dots of the
// 80-column mode that the 320-pixel screen has room for).
static constexpr std::array<std::uint8_t, 256> even_bits = [] {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = static_cast<std::uint8_t>(((b >> 3) & 8) | ((b >> 2) & 4) | ((b >> 1) & 2) | (b & 1));
    return t;
}();

// Colour numbers 0..15 of the pixels, made into PC indexes by adding 1.
constexpr Pixels ones = every_pixel(1), twos = every_pixel(2);

static Pixels mode_40_columns(std::uint8_t f, std::uint8_t c)
{
    const Pixels fg = every_pixel(static_cast<std::uint8_t>((c >> 4) + 1));
    const Pixels bg = every_pixel(static_cast<std::uint8_t>((c & 15) + 1));
    return (expand[f] & fg) | (~expand[f] & bg);
}

static Pixels mode_bitmap_4(std::uint8_t f, std::uint8_t c)
{
    return ones + (expand[f] & twos) + (expand[c] & ones);
}

static Pixels mode_page_1(std::uint8_t f, std::uint8_t) { return ones + (expand[f] & ones); }

static Pixels mode_page_2(std::uint8_t, std::uint8_t c) { return ones + (expand[c] & twos); }

static Pixels mode_overlay_2(std::uint8_t f, std::uint8_t c)
{
    return ones + (expand[f] & ones) + (expand[c] & ~expand[f] & twos);
}

static Pixels mode_80_columns_vga(std::uint8_t f, std::uint8_t c)
{
    return ones + (expand[(even_bits[f] << 4) | even_bits[c]] & ones);
}

// Four pixels each two screen pixels wide.
static Pixels double_width(const std::array<std::uint8_t, 4>& colour)
{
    Pixels out = 0;
    for (int q = 0; q < 4; ++q)
        out |= Pixels{0x0101u * (colour[q] + 1u)} << (16 * q);
    return out;
}

static Pixels mode_overlay_4(std::uint8_t f, std::uint8_t c)
{
    std::array<std::uint8_t, 4> colour{};
    for (int q = 0; q < 4; ++q) {
        if (f & (0x80 >> q))
            colour[q] = 1;
        else if (f & (0x08 >> q))
            colour[q] = 2;
        else if (c & (0x80 >> q))
            colour[q] = 3;
        else if (c & (0x08 >> q))
            colour[q] = 4;
    }
    return double_width(colour);
}

static Pixels mode_bitmap_16(std::uint8_t f, std::uint8_t c)
{
    return double_width({static_cast<std::uint8_t>(f >> 4), static_cast<std::uint8_t>(f & 15),
                         static_cast<std::uint8_t>(c >> 4), static_cast<std::uint8_t>(c & 15)});
}

static Pixels mode_bitmap_4_special(std::uint8_t f, std::uint8_t c)
{
    Pixels out = 0;
    for (int p = 0; p < 4; ++p) {
        out |= Pixels{((f >> (6 - 2 * p)) & 3) + 1u} << (8 * p);
        out |= Pixels{((c >> (6 - 2 * p)) & 3) + 1u} << (8 * (p + 4));
    }
    return out;
}

using ModeDecoder = Pixels (*)(std::uint8_t f, std::uint8_t c);

// Every value of 0xA7DC not listed is the 40-column mode.
static constexpr std::array<ModeDecoder, 256> mode_decoder = [] {
    std::array<ModeDecoder, 256> t{};
    t.fill(mode_40_columns);
    t[0x21] = mode_bitmap_4;
    t[0x24] = mode_page_1;
    t[0x25] = mode_page_2;
    t[0x26] = mode_overlay_2;
    t[mode_80_columns] = mode_80_columns_vga;
    t[0x3F] = mode_overlay_4;
    t[0x41] = mode_bitmap_4_special;
    t[0x7B] = mode_bitmap_16;
    return t;
}();

// The 640 x 480 screen exists only for the 80-column mode: 16 dots, all of
// f then all of c, over the rectangle of its row.
static void render_wide(std::uint32_t index, std::uint8_t f, std::uint8_t c)
{
    const Pixels left = ones + (expand[f] & ones), right = ones + (expand[c] & ones);
    const int y = static_cast<int>(index / 40), x = static_cast<int>(index % 40);
    std::uint8_t* row = wide_surface.data() + wide_row_top(y) * wide_width + 16 * x;
    for (int k = 0; k < wide_row_height[y % 5]; ++k, row += wide_width) {
        std::memcpy(row, &left, 8);
        std::memcpy(row + 8, &right, 8);
    }
}

void render_position(std::uint32_t index)
{
    if (index >= screen_positions || screen_kind == ScreenKind::Text)
        return;
    const cell* bank = ram_bank[(system_register & 0xC0) ? 1 : 0];
    const auto f = static_cast<std::uint8_t>(bank[8192 + index]);
    const auto c = static_cast<std::uint8_t>(bank[index]);
    if (screen_kind == ScreenKind::Wide) {
        render_wide(index, f, c);
        return;
    }
    const Pixels pixels = mode_decoder[display_mode](f, c);
    const std::uint32_t y = index / 40, x = index % 40;
    std::memcpy(vga_surface.data() + y * vga_width + 8 * x, &pixels, 8);
}
