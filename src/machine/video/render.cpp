#include "video/render.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "memory/pages.h"
#include "video/surfaces.h"
#include "video/screen.h"

// Eight pixels are built in one 64-bit word, pixel p (from the left) in byte
// p of memory order, from byte-indexed tables, and stored with one write.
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

// Colour numbers 0..15 of the pixels, made into PC indexes by adding 1.
constexpr Pixels ones = every_pixel(1), twos = every_pixel(2);

// Each mode below is a sum of words looked up by its form byte and by its
// colour byte, in tables made once at compile time, so that decoding a
// position costs two or three loads and an add whatever the mode: the
// picture of a window is decoded every frame. The words never carry from
// one pixel into the next (no pixel exceeds index 16).
template <typename Make>
static constexpr std::array<Pixels, 256> table_of(Make make)
{
    std::array<Pixels, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = make(static_cast<std::uint8_t>(b));
    return t;
}

// 40 columns: the background of c everywhere, turned into its foreground
// where f is set by the bits that differ between the two.
struct TwoColours {
    Pixels background, difference;
};
static constexpr std::array<TwoColours, 256> colours_40 = [] {
    std::array<TwoColours, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const Pixels fg = every_pixel(static_cast<std::uint8_t>((c >> 4) + 1));
        const Pixels bg = every_pixel(static_cast<std::uint8_t>((c & 15) + 1));
        t[c] = {bg, fg ^ bg};
    }
    return t;
}();

static Pixels mode_40_columns(std::uint8_t f, std::uint8_t c)
{
    return colours_40[c].background ^ (expand[f] & colours_40[c].difference);
}

static constexpr auto first_plane = table_of([](std::uint8_t b) { return ones + (expand[b] & ones); });
static constexpr auto second_plane = table_of([](std::uint8_t b) { return ones + (expand[b] & twos); });
static constexpr auto low_bits = table_of([](std::uint8_t b) { return expand[b] & ones; });
static constexpr auto high_bits = table_of([](std::uint8_t b) { return expand[b] & twos; });

static Pixels mode_bitmap_4(std::uint8_t f, std::uint8_t c) { return second_plane[f] + low_bits[c]; }

static Pixels mode_page_1(std::uint8_t f, std::uint8_t) { return first_plane[f]; }

static Pixels mode_page_2(std::uint8_t, std::uint8_t c) { return second_plane[c]; }

// Overlay 2: f's colour 1 in front of c's colour 2.
static Pixels mode_overlay_2(std::uint8_t f, std::uint8_t c) { return first_plane[f] + (high_bits[c] & ~expand[f]); }

// even_bits[b]: bits 6, 4, 2, 0 of b packed into bits 3..0 (the dots of the
// 80-column mode that the 320-pixel screen has room for).
static constexpr std::array<std::uint8_t, 256> even_bits = [] {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = static_cast<std::uint8_t>(((b >> 3) & 8) | ((b >> 2) & 4) | ((b >> 1) & 2) | (b & 1));
    return t;
}();

static constexpr auto form_80 = table_of([](std::uint8_t b) { return first_plane[even_bits[b] << 4]; });
static constexpr auto colour_80 = table_of([](std::uint8_t b) { return low_bits[even_bits[b]]; });

static Pixels mode_80_columns_vga(std::uint8_t f, std::uint8_t c) { return form_80[f] + colour_80[c]; }

// The two-pixel-wide modes: bitmap 16 takes the two nibbles of each byte,
// each two pixels wide; bitmap 4 special the four bit pairs of each byte as
// they are, as pixels 0..3 from f and 4..7 from c.
static constexpr Pixels doubled_nibbles(std::uint8_t b)
{
    return 0x0101u * (b >> 4) | 0x01010000u * (b & 15);
}

static constexpr Pixels bit_pairs(std::uint8_t b)
{
    Pixels t = 0;
    for (int p = 0; p < 4; ++p)
        t |= Pixels((b >> (6 - 2 * p)) & 3) << (8 * p);
    return t;
}

static constexpr auto form_16 = table_of([](std::uint8_t b) { return ones + doubled_nibbles(b); });
static constexpr auto colour_16 = table_of([](std::uint8_t b) { return doubled_nibbles(b) << 32; });
static constexpr auto form_pairs = table_of([](std::uint8_t b) { return ones + bit_pairs(b); });
static constexpr auto colour_pairs = table_of([](std::uint8_t b) { return bit_pairs(b) << 32; });

static Pixels mode_bitmap_16(std::uint8_t f, std::uint8_t c) { return form_16[f] + colour_16[c]; }

static Pixels mode_bitmap_4_special(std::uint8_t f, std::uint8_t c) { return form_pairs[f] + colour_pairs[c]; }

// Overlay 4: in pixel q, bit 7-q of a byte gives its first colour, bit 3-q
// its second. overlay_front[f] holds f's colours 1 and 2 over index 1,
// overlay_back[c] c's 3 and 4, and overlay_open[f] the pixels f leaves to c.
static constexpr Pixels overlay_colours(std::uint8_t b, int k)
{
    Pixels t = 0;
    for (int q = 0; q < 4; ++q) {
        const unsigned colour = (b & (0x80 >> q)) ? 1 + 2 * k : (b & (0x08 >> q)) ? 2 + 2 * k : 0;
        t |= Pixels{0x0101u * colour} << (16 * q);
    }
    return t;
}

static constexpr auto overlay_front = table_of([](std::uint8_t b) { return ones + overlay_colours(b, 0); });
static constexpr auto overlay_back = table_of([](std::uint8_t b) { return overlay_colours(b, 1); });
static constexpr auto overlay_open = table_of([](std::uint8_t b) {
    Pixels t = ~Pixels{0};
    for (int q = 0; q < 4; ++q)
        if (b & (0x88 >> q))
            t &= ~(Pixels{0xFFFF} << (16 * q));
    return t;
});

static Pixels mode_overlay_4(std::uint8_t f, std::uint8_t c) { return overlay_front[f] + (overlay_back[c] & overlay_open[f]); }

// The display modes by 0xA7DC value; every value not listed is 40 columns.
enum class Mode : std::uint8_t {
    Columns40, Bitmap4, Page1, Page2, Overlay2, Columns80, Overlay4, Bitmap4Special, Bitmap16
};

static constexpr std::array<Mode, 256> mode_of = [] {
    std::array<Mode, 256> t{};
    t.fill(Mode::Columns40);
    t[0x21] = Mode::Bitmap4;
    t[0x24] = Mode::Page1;
    t[0x25] = Mode::Page2;
    t[0x26] = Mode::Overlay2;
    t[mode_80_columns] = Mode::Columns80;
    t[0x3F] = Mode::Overlay4;
    t[0x41] = Mode::Bitmap4Special;
    t[0x7B] = Mode::Bitmap16;
    return t;
}();

using ModeDecoder = Pixels (*)(std::uint8_t f, std::uint8_t c);
template <ModeDecoder decoder>
using Decoder = std::integral_constant<ModeDecoder, decoder>;

// Calls body with the display mode's decoder as a type, so that a switch
// rather than a call through a pointer picks it and every decoder is inlined
// into the store path.
template <typename Body>
static inline void with_decoder(std::uint8_t mode, Body body)
{
    switch (mode_of[mode]) {
    case Mode::Bitmap4: return body(Decoder<mode_bitmap_4>{});
    case Mode::Page1: return body(Decoder<mode_page_1>{});
    case Mode::Page2: return body(Decoder<mode_page_2>{});
    case Mode::Overlay2: return body(Decoder<mode_overlay_2>{});
    case Mode::Columns80: return body(Decoder<mode_80_columns_vga>{});
    case Mode::Overlay4: return body(Decoder<mode_overlay_4>{});
    case Mode::Bitmap4Special: return body(Decoder<mode_bitmap_4_special>{});
    case Mode::Bitmap16: return body(Decoder<mode_bitmap_16>{});
    case Mode::Columns40: return body(Decoder<mode_40_columns>{});
    }
}

static std::uint8_t* vga_position(std::uint32_t index)
{
    return vga_surface.data() + (index / 40) * vga_width + 8 * (index % 40);
}

static std::uint8_t byte_of(cell c) { return static_cast<std::uint8_t>(c); }

// The 640 x 480 screen exists only for the 80-column mode: 16 dots, all of
// f then all of c, over the rectangle of its row.
static void render_wide(std::uint32_t index, std::uint8_t f, std::uint8_t c)
{
    const Pixels left = first_plane[f], right = first_plane[c];
    const int y = static_cast<int>(index / 40), x = static_cast<int>(index % 40);
    std::uint8_t* row = wide_surface.data() + wide_row_top(y) * wide_width + 16 * x;
    for (int k = 0; k < wide_row_height[y % 5]; ++k, row += wide_width) {
        std::memcpy(row, &left, 8);
        std::memcpy(row + 8, &right, 8);
    }
}

RenderState render_state{};

static const cell* shown_bank()
{
    return memory.ram_bank[(memory.system_register & 0xC0) ? 1 : 0];
}

// The bytes of count cells. The two ranges never overlap, which lets the
// compiler narrow many cells at a time.
static void narrow(const cell* __restrict from, std::uint8_t* __restrict to, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        to[i] = byte_of(from[i]);
}

constexpr std::uint64_t whole_row = (std::uint64_t{1} << 40) - 1;

void render_position(std::uint32_t index)
{
    if (index >= screen_positions || screen_kind == ScreenKind::Text)
        return;
    const cell* bank = shown_bank() + index;
    if (screen_kind == ScreenKind::Wide) {
        render_wide(index, byte_of(bank[8192]), byte_of(bank[0]));
        return;
    }
    RenderState& s = render_state;
    s.form[index] = byte_of(bank[8192]);
    s.colour[index] = byte_of(bank[0]);
    s.mode[index] = screen_state.display_mode;
    s.waiting[index / 40] |= std::uint64_t{1} << (index % 40);
    s.any_waiting = true;
}

void render_pair(std::uint32_t index)
{
    if (index + 1 >= screen_positions || screen_kind != ScreenKind::Vga || index % 40 == 39) {
        render_position(index);
        render_position(index + 1);
        return;
    }
    const cell* bank = shown_bank() + index;
    RenderState& s = render_state;
    s.form[index] = byte_of(bank[8192]);
    s.form[index + 1] = byte_of(bank[8193]);
    s.colour[index] = byte_of(bank[0]);
    s.colour[index + 1] = byte_of(bank[1]);
    s.mode[index] = s.mode[index + 1] = screen_state.display_mode;
    s.waiting[index / 40] |= std::uint64_t{3} << (index % 40);
    s.any_waiting = true;
}

void render_row(std::uint32_t row, std::uint32_t from)
{
    if (screen_kind == ScreenKind::Text)
        return;
    const std::uint32_t first = row * 40;
    if (screen_kind == ScreenKind::Wide) {
        for (std::uint32_t x = from; x < 40; ++x)
            render_position(first + x);
        return;
    }
    RenderState& s = render_state;
    const cell* bank = shown_bank() + first;
    narrow(bank + 8192 + from, s.form.data() + first + from, 40 - from);
    narrow(bank + from, s.colour.data() + first + from, 40 - from);
    std::memset(s.mode.data() + first + from, screen_state.display_mode, 40 - from);
    s.waiting[row] |= whole_row & (whole_row << from);
    s.any_waiting = true;
}

// Positions first .. first + count - 1 of one row, all recorded in one mode.
static void decode_span(std::uint32_t first, std::uint32_t count, std::uint8_t mode)
{
    const RenderState& s = render_state;
    std::uint8_t* out = vga_position(first);
    with_decoder(mode, [&](auto decode) {
        for (std::uint32_t x = 0; x < count; ++x) {
            const Pixels pixels = decode(s.form[first + x], s.colour[first + x]);
            std::memcpy(out + 8 * x, &pixels, 8);
        }
    });
}

// Whether the 40 positions of the row at first were all recorded in one
// mode, as after a raster redraw: the row is then decoded in one span.
static bool one_mode(std::uint32_t first)
{
    const std::uint8_t* mode = render_state.mode.data() + first;
    std::uint8_t differs = 0;
    for (std::uint32_t x = 1; x < 40; ++x)
        differs |= mode[x] ^ mode[0];
    return differs == 0;
}

void finish_picture()
{
    RenderState& s = render_state;
    if (!s.any_waiting)
        return;
    for (std::uint32_t row = 0; row < screen_rows; ++row) {
        std::uint64_t waiting = s.waiting[row];
        s.waiting[row] = 0;
        const std::uint32_t first = row * 40;
        if (waiting == whole_row && one_mode(first)) {
            decode_span(first, 40, s.mode[first]);
            continue;
        }
        while (waiting) {
            const auto x = static_cast<std::uint32_t>(std::countr_zero(waiting));
            const std::uint8_t mode = s.mode[first + x];
            std::uint32_t end = x + 1;
            while (end < 40 && (waiting >> end & 1) && s.mode[first + end] == mode)
                ++end;
            decode_span(first + x, end - x, mode);
            waiting &= ~(whole_row >> (40 - (end - x)) << x);
        }
    }
    s.any_waiting = false;
}

std::uint8_t* picture_pixels(ScreenKind kind)
{
    if (kind == ScreenKind::Wide)
        return wide_surface.data();
    finish_picture();
    return vga_surface.data();
}
