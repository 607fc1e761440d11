#include <gtest/gtest.h>

#include <algorithm>

#include "frame/frame.h"
#include "memory/pages.h"
#include "video/surfaces.h"
#include "support.h"
#include "video/palette.h"
#include "video/render.h"
#include "video/screen.h"
#include "app/picture_files.h"

static void fresh_screen()
{
    fresh_machine();
    screen_state.display_mode = 0;
    screen_setup();
}

// The 8 PC indexes of position i on the 320 x 200 surface.
static std::vector<int> vga_pixels(std::uint32_t i)
{
    const std::uint8_t* p = vga_picture().data() + (i / 40) * vga_width + (i % 40) * 8;
    return std::vector<int>(p, p + 8);
}

TEST(Video, EachModeDecodesFormAndColourBytes)
{
    struct Case {
        std::uint8_t mode, f, c;
        std::vector<int> indexes;  // colour + 1, left to right
    };
    const Case cases[] = {
        {0x00, 0xF0, 0x12, {2, 2, 2, 2, 3, 3, 3, 3}},      // 40 columns: fg 1, bg 2
        {0x00, 0x81, 0xF0, {16, 1, 1, 1, 1, 1, 1, 16}},
        {0x55, 0x0F, 0x9C, {13, 13, 13, 13, 10, 10, 10, 10}},  // unlisted values are 40 columns
        {0x7B, 0x1F, 0x00, {2, 2, 16, 16, 1, 1, 1, 1}},    // bitmap 16
        {0x7B, 0xA5, 0x3C, {11, 11, 6, 6, 4, 4, 13, 13}},
        {0x3F, 0x08, 0x80, {3, 3, 1, 1, 1, 1, 1, 1}},      // overlay 4: f's low nibble beats c
        {0x3F, 0x00, 0x48, {5, 5, 4, 4, 1, 1, 1, 1}},
        {0x3F, 0x11, 0xFF, {4, 4, 4, 4, 4, 4, 2, 2}},
        {0x41, 0xE4, 0x1B, {4, 3, 2, 1, 1, 2, 3, 4}},      // bitmap 4 special
        {0x21, 0xF0, 0xCC, {4, 4, 3, 3, 2, 2, 1, 1}},      // bitmap 4
        {0x24, 0xA5, 0xFF, {2, 1, 2, 1, 1, 2, 1, 2}},      // page 1
        {0x25, 0xFF, 0x81, {3, 1, 1, 1, 1, 1, 1, 3}},      // page 2
        {0x26, 0xF0, 0x3C, {2, 2, 2, 2, 3, 3, 1, 1}},      // overlay 2
        {0x2A, 0x55, 0xAA, {2, 2, 2, 2, 1, 1, 1, 1}},      // 80 columns, every other dot
        {0x2A, 0x41, 0x14, {2, 1, 1, 2, 1, 2, 2, 1}},
    };
    for (const Case& k : cases) {
        fresh_screen();
        screen_state.display_mode = k.mode;
        store_byte(0x2000 + 0, 0);  // not screen memory: nothing drawn
        store_byte(0x0000 + 123, k.c);
        memory.ram_bank[0][8192 + 123] = k.f;
        render_position(123);
        EXPECT_EQ(vga_pixels(123), k.indexes) << "mode " << std::hex << int(k.mode) << " f " << int(k.f)
                                              << " c " << int(k.c);
    }
}

// Pixel p (0..7 from the left) of a position, colour 0..15, one rule per
// mode as the hardware describes it, dot by dot.
static int reference_pixel(std::uint8_t mode, std::uint8_t f, std::uint8_t c, int p)
{
    const auto bit = [](std::uint8_t b, int n) { return (b >> n) & 1; };
    const int q = p / 2;  // the pair of the two-pixel-wide modes
    switch (mode) {
    case 0x21: return 2 * bit(f, 7 - p) + bit(c, 7 - p);
    case 0x24: return bit(f, 7 - p);
    case 0x25: return 2 * bit(c, 7 - p);
    case 0x26: return bit(f, 7 - p) ? 1 : 2 * bit(c, 7 - p);
    case 0x2A: return p < 4 ? bit(f, 6 - 2 * p) : bit(c, 6 - 2 * (p - 4));
    case 0x3F: return bit(f, 7 - q) ? 1 : bit(f, 3 - q) ? 2 : bit(c, 7 - q) ? 3 : bit(c, 3 - q) ? 4 : 0;
    case 0x41: return p < 4 ? (f >> (6 - 2 * p)) & 3 : (c >> (6 - 2 * (p - 4))) & 3;
    case 0x7B: return (q < 2 ? f : c) >> (q % 2 ? 0 : 4) & 15;
    default: return bit(f, 7 - p) ? c >> 4 : c & 15;
    }
}

// Every form and colour byte pair in every mode, drawn a row at a time as the
// frame loop does and one position at a time as a store does, against the
// reference. The picture holds indexes, not colours, so the palette has no
// part in it.
TEST(Video, EveryModeDecodesEveryBytePairAsTheReferenceDoes)
{
    const std::uint8_t modes[] = {0x00, 0x55, 0x21, 0x24, 0x25, 0x26, 0x2A, 0x3F, 0x41, 0x7B};
    for (const std::uint8_t mode : modes)
        for (const bool by_row : {true, false}) {
            fresh_screen();
            screen_state.display_mode = mode;
            int wrong = 0;
            for (std::uint32_t pair = 0; pair < 65536; pair += 8000) {
                const std::uint32_t count = std::min<std::uint32_t>(8000, 65536 - pair);
                for (std::uint32_t i = 0; i < count; ++i) {
                    memory.ram_bank[0][8192 + i] = static_cast<std::uint8_t>((pair + i) >> 8);
                    memory.ram_bank[0][i] = static_cast<std::uint8_t>(pair + i);
                }
                for (std::uint32_t i = 0; i < count; ++i)
                    if (by_row && i % 40 == 0)
                        render_row(i / 40, 0);
                    else if (!by_row)
                        render_position(i);
                const std::uint8_t* picture = vga_picture().data();
                for (std::uint32_t i = 0; i < count && wrong < 5; ++i) {
                    const auto f = static_cast<std::uint8_t>((pair + i) >> 8), c = static_cast<std::uint8_t>(pair + i);
                    for (int p = 0; p < 8; ++p) {
                        const int got = picture[(i / 40) * vga_width + (i % 40) * 8 + p];
                        if (got != reference_pixel(mode, f, c, p) + 1 && wrong++ < 5)
                            ADD_FAILURE() << "mode " << std::hex << int(mode) << " f " << int(f) << " c " << int(c)
                                          << std::dec << " pixel " << p << ": index " << got << ", expected "
                                          << reference_pixel(mode, f, c, p) + 1 << (by_row ? " (row)" : " (store)");
                    }
                }
            }
        }
}

TEST(Video, StoresDrawTheirPositionAtOnceFromTheDisplayedBank)
{
    fresh_screen();
    io_write(0xA7C2, 0x04);
    io_write(0xA7C0, 0x01);       // form plane at 0x0000
    store_byte(0x0000 + 41, 0xFF);
    memory.ram_bank[0][41] = 0x70;       // colour byte: fg 7, bg 0
    render_position(41);
    EXPECT_EQ(vga_pixels(41), std::vector<int>(8, 8));
    EXPECT_EQ(vga_picture()[vga_width + 8], 8);  // row 1, column 1

    memory.ram_bank[1][8192 + 41] = 0x00;
    memory.ram_bank[1][41] = 0x03;
    memory.system_register = 0x40;       // bank 1 displayed
    render_position(41);
    EXPECT_EQ(vga_pixels(41), std::vector<int>(8, 4));
}

TEST(Video, PositionsPastTheLastRowAreMemoryOnly)
{
    fresh_screen();
    const auto before = vga_picture();
    store_byte(0x1F40, 0x00);
    store_byte(0x1FFF, 0x00);
    EXPECT_EQ(vga_picture(), before);
    EXPECT_EQ(memory.ram_bank[0][0x1F40], 0u);
}

TEST(Video, TextScreenDrawsNothingUntilTheScreenComesBack)
{
    fresh_screen();
    text_screen();
    const auto before = vga_picture();
    for (std::uint32_t a = 0; a < 8000; ++a)
        store_byte(a, 0x00);  // colour 0 on colour 0: PC index 1 everywhere
    EXPECT_EQ(vga_picture(), before);
    screen_setup();
    EXPECT_TRUE(std::all_of(vga_picture().begin(), vga_picture().end(), [](std::uint8_t p) { return p == 1; }));
}

TEST(Video, WideScreenTurnsFiveRowsIntoTwelve)
{
    fresh_screen();
    // Colour byte 0 everywhere; the form byte of row y lights column y % 40.
    for (std::uint32_t i = 0; i < 8000; ++i) {
        memory.ram_bank[0][i] = 0;
        memory.ram_bank[0][8192 + i] = (i % 40 == (i / 40) % 40) ? 0x80 : 0x00;
    }
    screen_state.display_mode = mode_80_columns;
    screen_setup();
    ASSERT_EQ(screen_kind, ScreenKind::Wide);
    const int offsets[5] = {0, 2, 5, 7, 10}, heights[5] = {2, 3, 2, 3, 2};
    for (int y = 0; y < 200; ++y) {
        const int top = 12 * (y / 5) + offsets[y % 5];
        for (int k = 0; k < heights[y % 5]; ++k) {
            const std::uint8_t* row = wide_surface.data() + (top + k) * wide_width;
            const int lit = static_cast<int>(std::count(row, row + wide_width, 2));
            ASSERT_EQ(lit, 1) << "screen row " << top + k;
            ASSERT_EQ(row[16 * (y % 40)], 2) << "emulated row " << y;
        }
    }
    const auto border = [](std::uint8_t p) { return p == 0; };
    EXPECT_TRUE(std::none_of(wide_surface.begin(), wide_surface.end(), border));
}

TEST(Video, WideScreenShowsAllSixteenDots)
{
    fresh_screen();
    screen_state.display_mode = mode_80_columns;
    screen_setup();
    memory.ram_bank[0][8192 + 45] = 0xA5;
    store_byte(45, 0x0F);  // position 45: row 1, column 5
    const std::uint8_t* p = wide_surface.data() + 2 * wide_width + 16 * 5;
    const std::vector<int> dots = {2, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1, 1, 2, 2, 2, 2};
    EXPECT_EQ(std::vector<int>(p, p + 16), dots);
}

TEST(Video, EightyColumnsWaitThreeSecondsForTheWideScreen)
{
    fresh_screen();
    tick_count = 10;
    io_write(0xA7DC, mode_80_columns);
    EXPECT_EQ(frame_state.wide_switch_tick, 160u);
    EXPECT_TRUE(frame_state.redraw_pending);
    EXPECT_EQ(screen_kind, ScreenKind::Vga);
    tick_count = 20;
    io_write(0xA7DC, mode_80_columns);  // not a change: the delay runs on
    EXPECT_EQ(frame_state.wide_switch_tick, 160u);

    screen_setup();  // during the delay: wide at once, and the switch still comes
    EXPECT_EQ(screen_kind, ScreenKind::Wide);
    EXPECT_EQ(frame_state.wide_switch_tick, 160u);
    wide_switch();
    EXPECT_EQ(screen_kind, ScreenKind::Wide);
    EXPECT_EQ(frame_state.wide_switch_tick, 0u);
}

TEST(Video, LeavingEightyColumnsReturnsAtOnceOrInTheNextFrame)
{
    fresh_screen();
    io_write(0xA7DC, mode_80_columns);
    wide_switch();
    frame_state.redraw_pending = false;
    for (std::uint32_t i = 0; i < 8000; ++i)
        memory.ram_bank[0][i] = 0x30;  // 40 columns, background 0
    io_write(0xA7DC, 0x00);     // from the wide screen: at once
    EXPECT_EQ(screen_kind, ScreenKind::Vga);
    EXPECT_FALSE(frame_state.redraw_pending);
    EXPECT_EQ(vga_picture()[vga_width * vga_height - 1], 1);

    io_write(0xA7DC, mode_80_columns);
    io_write(0xA7DC, 0x7B);  // still on the 320 x 200 screen: the next frame redraws
    EXPECT_EQ(frame_state.wide_switch_tick, 0u);
    EXPECT_TRUE(frame_state.redraw_pending);
    EXPECT_EQ(memory.io_page[0x7DC], 0x7Bu);
}

// A full disk shows only part-way through the picture, when libpng flushes a
// row; the failure must come back as false with nothing left behind.
TEST(Video, ScreenshotOnAFullDiskIsReportedAsFailed)
{
    fresh_screen();
    // A picture that does not compress, so that rows reach the disk early.
    std::uint32_t noise = 1;
    for (auto* surface : {picture_pixels(ScreenKind::Vga), picture_pixels(ScreenKind::Wide)})
        for (int i = 0; i < vga_width * vga_height; ++i)
            surface[i] = static_cast<std::uint8_t>((noise = noise * 1103515245u + 12345u) >> 24);
    EXPECT_FALSE(write_png("/dev/full", ScreenKind::Vga));
    EXPECT_FALSE(write_png("/dev/full", ScreenKind::Wide));
}

TEST(Video, WindowStoresDrawOnlyWhenTheWindowShowsTheDisplayedBank)
{
    fresh_screen();
    io_write(0xA7DD, 0x40);  // bank 1 displayed
    io_write(0xA7E5, 0x01);
    memory.ram_bank[1][0x123] = 0x50;  // fg 5, bg 0
    store_byte(0x8123, 0xFF);   // form plane, position 0x123
    EXPECT_EQ(vga_pixels(0x123), std::vector<int>(8, 6));
    io_write(0xA7E5, 0x02);
    store_byte(0x8123, 0x00);  // bank 2 is not on the screen: memory only
    EXPECT_EQ(memory.ram_bank[2][8192 + 0x123], 0x00u);
    EXPECT_EQ(vga_pixels(0x123), std::vector<int>(8, 6));
}

// A recorded position keeps the bytes it was drawn from: memory written
// afterwards, without a draw (the debugger's memory editor, a store through
// a plain page behind the raster), must not reach the picture when it is
// decoded later.
TEST(Video, ThePictureShowsTheBytesAsTheyWereWhenDrawn)
{
    fresh_screen();
    for (std::uint32_t x = 0; x < 40; ++x) {
        memory.ram_bank[0][40 + x] = 0x20;         // fg 2, bg 0
        memory.ram_bank[0][8192 + 40 + x] = 0xFF;  // every dot lit
    }
    render_row(1, 0);
    screen_state.display_mode = 0x7B;  // the mode as a later draw would find it
    for (std::uint32_t x = 0; x < 40; ++x)
        memory.ram_bank[0][8192 + 40 + x] = 0x00;
    render_position(45);  // one position drawn again, in bitmap 16: f 00, c 20
    EXPECT_EQ(vga_pixels(44), std::vector<int>(8, 3));
    EXPECT_EQ(vga_pixels(45), std::vector<int>({1, 1, 1, 1, 3, 3, 1, 1}));
    EXPECT_EQ(vga_pixels(46), std::vector<int>(8, 3));
}

// A word stored into screen memory draws both of its positions, also where
// the word ends a row, leaves the picture, or straddles two pages.
TEST(Video, WordStoresIntoScreenMemoryDrawBothBytes)
{
    struct Case {
        std::uint32_t address;  // the high byte's; the form plane is at 0x0000
        std::vector<std::uint32_t> drawn;
    };
    const Case cases[] = {
        {0x0000, {0, 1}},
        {0x0026, {38, 39}},
        {0x0027, {39, 40}},      // the end of row 0 and the start of row 1
        {0x0FFF, {4095, 4096}},  // two pages
        {0x1F3F, {7999}},        // the low byte is past the picture
    };
    for (const Case& k : cases) {
        fresh_screen();
        io_write(0xA7C2, 0x04);
        io_write(0xA7C0, 0x01);  // form plane at 0x0000
        for (std::uint32_t i = 0; i < 8000; ++i) {
            memory.ram_bank[0][i] = 0x40;  // fg 4, bg 0
            memory.ram_bank[0][8192 + i] = 0x00;
        }
        redraw_all();
        finish_picture();  // so that only the word's own draws are left to decode
        store_word_at(k.address, 0xFF0F);
        for (std::uint32_t i : k.drawn)
            EXPECT_EQ(vga_pixels(i), i == k.address ? std::vector<int>(8, 5)
                                                    : std::vector<int>({1, 1, 1, 1, 5, 5, 5, 5}))
                << "word at " << std::hex << k.address << ", position " << std::dec << i;
        if (k.address > 0) {
            EXPECT_EQ(vga_pixels(k.address - 1), std::vector<int>(8, 1)) << std::hex << k.address;
        }
    }
}
