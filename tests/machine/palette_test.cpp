#include <gtest/gtest.h>

#include "frame/frame.h"
#include "memory/pages.h"
#include "machine_support.h"
#include "video/palette.h"
#include "video/screen.h"

static void fresh_palette()
{
    fresh_machine();
    screen_state.display_mode = 0;
    screen_setup();
}

static void write_colour(int n, std::uint8_t green_red, std::uint8_t blue)
{
    io_write(0xA7DB, static_cast<std::uint8_t>(2 * n));
    io_write(0xA7DA, green_red);
    io_write(0xA7DA, blue);
}

TEST(Palette, UnprogrammedColoursAreTheTablesNotBlack)
{
    fresh_palette();
    EXPECT_EQ(get_pc_colour(1), (PcColour{63, 0, 0}));
    EXPECT_EQ(get_pc_colour(2), (PcColour{0, 63, 0}));
    EXPECT_EQ(get_pc_colour(14), (PcColour{63, 63, 63}));
    EXPECT_EQ(get_pc_colour(22), (PcColour{51, 62, 57}));
}

// Every entry of the palette table at start, as red, green, blue levels.
TEST(Palette, StartsFromTheTwentyThreeEntryTable)
{
    const PcColour initial[23] = {
        {0, 0, 0},    {63, 0, 0},   {0, 63, 0},   {0, 0, 63},   {63, 63, 0},  {0, 63, 63},
        {63, 0, 63},  {32, 0, 0},   {0, 32, 0},   {0, 0, 32},   {32, 32, 0},  {0, 32, 32},
        {32, 0, 32},  {32, 32, 32}, {63, 63, 63}, {0, 0, 0},    {0, 0, 0},    {0, 0, 0},
        {63, 63, 63}, {0, 0, 63},   {0, 63, 63},  {0, 0, 63},   {51, 62, 57},
    };
    fresh_palette();
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(palette_state.table[i], initial[i]) << "entry " << i;
        EXPECT_EQ(get_pc_colour(i), initial[i]) << "PC entry " << i;
    }
}

// Each 4-bit level through the palette port, a different one in each
// component, against the 6-bit PC level it shows as.
TEST(Palette, EveryLevelShowsAsItsPcLevel)
{
    const std::uint8_t pc_level[16] = {0, 25, 32, 37, 41, 44, 46, 49, 51, 53, 55, 57, 59, 61, 62, 63};
    fresh_palette();
    for (int n = 0; n < 16; ++n) {
        const int green = (n + 5) % 16, blue = (n + 11) % 16;
        write_colour(3, static_cast<std::uint8_t>(green << 4 | n), static_cast<std::uint8_t>(blue));
        EXPECT_EQ(get_pc_colour(4), (PcColour{pc_level[n], pc_level[green], pc_level[blue]})) << "level " << n;
    }
}

TEST(Palette, TwoBytesMakeOneColourThroughTheLevelTable)
{
    fresh_palette();
    io_write(0xA7DB, 0);
    io_write(0xA7DA, 0x00);
    io_write(0xA7DA, 0x0F);
    EXPECT_EQ(get_pc_colour(1), (PcColour{0, 0, 63}));
    EXPECT_EQ(palette_state.pointer, 2);
    io_write(0xA7DB, 0);
    EXPECT_EQ(io_read(0xA7DA), 0x00);
    EXPECT_EQ(io_read(0xA7DA), 0xEF);

    write_colour(9, 0x15, 0x08);  // red 5, green 1, blue 8
    EXPECT_EQ(get_pc_colour(10), (PcColour{44, 25, 51}));
}

TEST(Palette, OddBytesKeepTheirLowNibbleAndReadBackWithE0)
{
    fresh_palette();
    io_write(0xA7DB, 7);
    io_write(0xA7DA, 0xF3);
    EXPECT_EQ(palette_state.bytes[7], 0xE3);
    EXPECT_EQ(memory.io_page[0x7DA], palette_state.bytes[8]);  // the cell shows the next byte
}

TEST(Palette, PointerWrapsAfterThirtyTwoWrites)
{
    fresh_palette();
    io_write(0xA7DB, 13);
    for (int i = 0; i < 32; ++i)
        io_write(0xA7DA, 0x00);
    EXPECT_EQ(palette_state.pointer, 13);
    EXPECT_EQ(memory.io_page[0x7DB], 13u);
}

TEST(Palette, BorderFollowsItsOwnColourOnly)
{
    fresh_palette();
    io_write(0xA7DD, 0x05);
    write_colour(5, 0x0F, 0x00);
    EXPECT_EQ(get_pc_colour(0), (PcColour{63, 0, 0}));
    write_colour(4, 0xF0, 0x00);
    EXPECT_EQ(get_pc_colour(0), (PcColour{63, 0, 0}));
    io_write(0xA7DD, 0x04);
    EXPECT_EQ(get_pc_colour(0), (PcColour{0, 63, 0}));
}

TEST(Palette, AColourWrittenAgainIsNotRewritten)
{
    fresh_palette();
    io_write(0xA7DD, 0x03);
    write_colour(3, 0x48, 0x02);
    const std::uint32_t writes = pc_palette_writes;
    write_colour(3, 0x48, 0x02);
    EXPECT_EQ(pc_palette_writes, writes);
    write_colour(3, 0x49, 0x02);
    EXPECT_EQ(pc_palette_writes, writes + 2);  // the colour and the border
}

TEST(Palette, ColoursSurviveTheTextScreenAndTheWideScreen)
{
    fresh_palette();
    write_colour(2, 0x77, 0x07);
    const PcColour grey = get_pc_colour(3);
    text_screen();
    set_pc_colour(3, PcColour{1, 1, 1});  // as the console might
    screen_setup();
    EXPECT_EQ(get_pc_colour(3), grey);

    io_write(0xA7DC, mode_80_columns);
    wide_switch();
    EXPECT_EQ(get_pc_colour(0), (PcColour{0, 0, 0}));  // black around the wide screen
    write_colour(1, 0x0F, 0x0F);
    io_write(0xA7DC, 0x00);
    EXPECT_EQ(get_pc_colour(2), (PcColour{63, 0, 63}));
    EXPECT_EQ(get_pc_colour(3), grey);
}

// A program stepped in the debugger may program colours and the border while
// the text screen is up; leaving the debugger must show them, not the
// colours saved when it came up.
TEST(Palette, ColoursWrittenUnderTheDebuggerShowWhenItLeaves)
{
    struct Case {
        std::uint8_t mode;  // the display mode the debugger is entered from
        PcColour border;    // index 0 once the screen is back
    } cases[] = {
        {0x00, {63, 0, 0}},
        {mode_80_columns, {0, 0, 0}},  // the wide screen's border stays black
    };
    for (const Case& c : cases) {
        fresh_palette();
        screen_state.display_mode = c.mode;
        screen_setup();
        text_screen();
        write_colour(2, 0x0F, 0x00);  // red
        io_write(0xA7DD, 0x02);
        screen_setup();
        EXPECT_EQ(get_pc_colour(3), (PcColour{63, 0, 0})) << "mode " << int(c.mode);
        EXPECT_EQ(get_pc_colour(0), c.border) << "mode " << int(c.mode);
        if (c.mode == mode_80_columns) {
            io_write(0xA7DC, 0x00);  // back on the 320 x 200 screen: the border is colour 2
            EXPECT_EQ(get_pc_colour(0), (PcColour{63, 0, 0}));
        }
    }
}

// Index 0 is the border colour again once the wide screen gives way to the
// 320 x 200 one, however the border changed while the wide screen was up.
TEST(Palette, BorderComesBackWithTheNarrowScreen)
{
    struct Case {
        const char* what;
        bool border_on_wide;  // the border moves to colour 3 on the wide screen
        bool debugger;        // the debugger is entered from the wide screen
        bool mode_in_debugger;  // and the mode changes under it
    } cases[] = {
        {"border changed on the wide screen", true, false, false},
        {"debugger entered from the wide screen", false, true, false},
        {"80 columns left under the debugger", false, true, true},
    };
    for (const Case& c : cases) {
        fresh_palette();
        write_colour(5, 0xF0, 0x00);  // green
        write_colour(3, 0x00, 0x0F);  // blue
        io_write(0xA7DD, c.border_on_wide ? 0x05 : 0x03);
        io_write(0xA7DC, mode_80_columns);
        wide_switch();
        if (c.border_on_wide)
            io_write(0xA7DD, 0x03);
        if (c.debugger) {
            text_screen();
            if (c.mode_in_debugger)
                io_write(0xA7DC, 0x00);
            screen_setup();
        }
        io_write(0xA7DC, 0x00);
        EXPECT_EQ(get_pc_colour(0), (PcColour{0, 0, 63})) << c.what;
    }
}
