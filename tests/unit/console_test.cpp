// The text console: cells, printing, and echoed input driven by scripted keys
// through the null host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/console.h"
#include "app/host.h"
#include "support.h"

namespace {

std::string row_text(int row, int from = 1, int to = console_columns)
{
    return console_text(from, row, to - from + 1);
}

struct ConsoleTest : ::testing::Test {
    void SetUp() override
    {
        use_null_host();
        console_clear_keys();
        console_reset();
    }
    void TearDown() override { console_clear_keys(); }
};

TEST_F(ConsoleTest, PrintWrapsAtColumn80AndScrollsPastRow25)
{
    console_goto(79, 25);
    console_print("ab");
    EXPECT_EQ(row_text(24, 79, 80), "ab");  // the wrap scrolled the screen up
    EXPECT_EQ(console.column, 1);
    EXPECT_EQ(console.row, 25);
    console_goto(5, 3);
    console_print("x\ny\rz");
    EXPECT_EQ(row_text(3, 5, 5), "x");
    EXPECT_EQ(row_text(4, 1, 6), "z    y");  // line feed keeps the column
}

TEST_F(ConsoleTest, CopyRectMovesCellsWithTheirColours)
{
    console_text_colour(YELLOW);
    console_goto(42, 17);
    console_print("line17");
    console_copy_rect(42, 17, 80, 25, 42, 16);
    EXPECT_EQ(row_text(16, 42, 47), "line17");
    EXPECT_EQ(console_cell(42, 16).attr & 15, YELLOW);
}

struct HexCase {
    const char* keys;
    int max_digits;
    bool entered;
    std::int32_t value;
    const char* echo;
};

TEST_F(ConsoleTest, ReadHexTakesSignAndDigitsUpToTheLimit)
{
    const HexCase cases[] = {
        {"1234\r", 8, true, 0x1234, "1234"},
        {"fFa0\r", 8, true, 0xFFA0, "fFa0"},
        {"-1\r", 8, true, -1, "-1"},
        {"+a\r", 8, true, 10, "+a"},
        {"12345\r", 4, true, 0x1234, "1234"},     // the fifth digit is refused
        {"-12345\r", 4, true, -0x1234, "-1234"},  // the sign is not a digit
        {"1x-2 3\r", 8, true, 0x123, "123"},      // no letters, no late sign
        {"12\b3\r", 8, true, 0x13, "13"},
        {"\b\b7\r", 8, true, 7, "7"},             // Backspace at the start
        {"\r", 8, false, 0x55, ""},               // nothing typed: value kept
        {"-\r", 8, false, 0x55, "-"},
        {"12\x1b", 8, false, 0x55, "12"},         // Escape abandons the input
        {"FFFFFFFF\r", 8, true, -1, "FFFFFFFF"},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.keys);
        console_reset();
        console_goto(10, 20);
        console_queue_text(c.keys);
        std::int32_t v = 0x55;
        EXPECT_EQ(console_read_hex(v, c.max_digits), c.entered);
        EXPECT_EQ(v, c.value);
        const std::string echo = c.echo;
        EXPECT_EQ(row_text(20, 10, 9 + static_cast<int>(echo.size()) + 1), echo + " ");
        EXPECT_TRUE(console_queue_empty());
    }
}

TEST_F(ConsoleTest, ReadWordIsCutAtTheBufferSize)
{
    struct {
        char buffer[16];
        char guard[8];
    } b;
    std::memset(&b, '#', sizeof b);
    console_goto(1, 18);
    console_queue_text("a_very_long_file_name.bin\r");
    console_read_word(b.buffer, sizeof b.buffer);
    EXPECT_STREQ(b.buffer, "a_very_long_fil");
    EXPECT_EQ(std::string(b.guard, 8), "########");
    EXPECT_EQ(row_text(18, 1, 16), "a_very_long_fil ");
}

TEST_F(ConsoleTest, ReadWordEditsAndRefusesSpaces)
{
    char name[256];
    console_goto(80, 10);  // the echo wraps onto the next row
    console_queue_text("ab c\bd\r");
    console_read_word(name, sizeof name);
    EXPECT_STREQ(name, "abd");
    EXPECT_EQ(row_text(10, 80, 80), "a");
    EXPECT_EQ(row_text(11, 1, 3), "bd ");

    console_queue_text("xy\b\b\bz\r");  // Backspace back over the wrap
    console_goto(80, 12);
    console_read_word(name, sizeof name);
    EXPECT_STREQ(name, "z");
    EXPECT_EQ(row_text(12, 80, 80), "z");
    EXPECT_EQ(row_text(13, 1, 2), "  ");
}

TEST_F(ConsoleTest, NullHostBacksOutWhenTheScriptRunsOut)
{
    console_queue_key('s');
    EXPECT_EQ(console_read_key(), 's');
    EXPECT_EQ(key_ascii(console_read_key()), key_escape);

    char name[16] = "old";
    console_read_word(name, sizeof name);  // must not wait for ever
    EXPECT_STREQ(name, "");

    // A key typed during a run does not stop it and is dropped, as on the
    // real keyboard, so a run cannot wait on it for ever.
    console_queue_key('x');
    console_queue_key('y');
    EXPECT_FALSE(host.console_escape_pressed());
    EXPECT_EQ(console_read_key(), 'y');
    console_queue_key(key_escape);
    console_queue_key('q');
    EXPECT_TRUE(host.console_escape_pressed());
    EXPECT_EQ(console_read_key(), 'q');
    EXPECT_TRUE(host.console_escape_pressed());  // nothing left
}

}  // namespace
