#include "app/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>

#include "app/console_log.h"
#include "app/host.h"

static constexpr Console blank_console()
{
    Console c{};
    c.cells.fill({' ', LIGHTGRAY});
    c.column = c.row = 1;
    c.attr = LIGHTGRAY;
    c.cursor_visible = true;
    return c;
}

Console console = blank_console();

void console_reset()
{
    console.attr = LIGHTGRAY;
    console.cursor_visible = true;
    console_clear();
}

void console_goto(int column, int row)
{
    console.column = column < 1 ? 1 : column > console_columns ? console_columns : column;
    console.row = row < 1 ? 1 : row > console_rows ? console_rows : row;
}

void console_text_colour(int colour)
{
    console.attr = static_cast<std::uint8_t>((console.attr & 0xF0) | (colour & 0x0F));
}

void console_background(int colour)
{
    console.attr = static_cast<std::uint8_t>((console.attr & 0x0F) | ((colour & 0x0F) << 4));
}

void console_clear()
{
    console.cells.fill({' ', console.attr});
    console.column = console.row = 1;
}

static void scroll_up()
{
    std::memmove(console.cells.data(), console.cells.data() + console_columns,
                 sizeof(ConsoleCell) * console_columns * (console_rows - 1));
    for (int c = 0; c < console_columns; ++c)
        console.cells[(console_rows - 1) * console_columns + c] = {' ', console.attr};
}

static void line_feed()
{
    if (console.row == console_rows)
        scroll_up();
    else
        ++console.row;
}

void console_put(std::uint8_t ch)
{
    if (ch == '\n') {
        line_feed();
        return;
    }
    if (ch == '\r') {
        console.column = 1;
        return;
    }
    console.cells[(console.row - 1) * console_columns + (console.column - 1)] = {ch, console.attr};
    if (++console.column > console_columns) {
        console.column = 1;
        line_feed();
    }
}

void console_print(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    for (const char* p = text; *p; ++p)
        console_put(static_cast<std::uint8_t>(*p));
}

void console_copy_rect(int left, int top, int right, int bottom, int to_column, int to_row)
{
    const int w = right - left + 1, h = bottom - top + 1;
    if (w <= 0 || h <= 0)
        return;
    std::array<ConsoleCell, console_columns * console_rows> copy = console.cells;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const int sc = left + c, sr = top + r, dc = to_column + c, dr = to_row + r;
            if (sc < 1 || sc > console_columns || sr < 1 || sr > console_rows || dc < 1 ||
                dc > console_columns || dr < 1 || dr > console_rows)
                continue;
            console.cells[(dr - 1) * console_columns + dc - 1] = copy[(sr - 1) * console_columns + sc - 1];
        }
}

void console_show_cursor(bool visible) { console.cursor_visible = visible; }

int console_read_key()
{
    log_console_screen();
    return host.console_read_key();
}

// A queued key, or a run of looks for Escape that find none (polls > 0).
struct QueuedKey {
    int key;
    long polls;
};
static std::deque<QueuedKey> console_key_queue;

void console_queue_key(int key) { console_key_queue.push_back({key, 0}); }

void console_queue_polls(long count)
{
    if (count <= 0)
        return;
    if (!console_key_queue.empty() && console_key_queue.back().polls > 0)
        console_key_queue.back().polls += count;
    else
        console_key_queue.push_back({0, count});
}

void console_queue_text(const char* text)
{
    for (; *text; ++text)
        console_queue_key(static_cast<std::uint8_t>(*text));
}

void console_clear_keys() { console_key_queue.clear(); }
bool console_queue_empty() { return console_key_queue.empty(); }

// Polls left for a run that ended sooner are no keys: passed over.
bool console_take_queued_key(int& key)
{
    while (!console_key_queue.empty() && console_key_queue.front().polls > 0)
        console_key_queue.pop_front();
    if (console_key_queue.empty())
        return false;
    key = console_key_queue.front().key;
    console_key_queue.pop_front();
    return true;
}

bool console_take_queued_poll()
{
    if (console_key_queue.empty())
        return true;
    QueuedKey& next = console_key_queue.front();
    if (next.polls > 0) {
        if (--next.polls == 0)
            console_key_queue.pop_front();
        return false;
    }
    const int key = next.key;
    console_key_queue.pop_front();
    return key_ascii(key) == key_escape;
}

bool console_take_queued_escape()
{
    while (!console_key_queue.empty() && console_key_queue.front().polls > 0)
        console_key_queue.pop_front();
    if (console_key_queue.empty() || key_ascii(console_key_queue.front().key) != key_escape)
        return false;
    console_key_queue.pop_front();
    return true;
}

// The line editor under both kinds of input. `accept` says whether a
// character may join the text typed so far; the text never exceeds `size` - 1
// characters. Returns false when the input was abandoned with Escape.
static bool abandoned = false;

bool console_input_abandoned() { return abandoned; }

template <typename Accept>
static bool read_line(char* text, std::size_t size, Accept accept)
{
    std::size_t length = 0;
    text[0] = 0;
    abandoned = false;
    for (;;) {
        const int ch = key_ascii(console_read_key());
        if (ch == key_enter || ch == '\n')
            return true;
        if (ch == key_escape) {
            text[0] = 0;
            abandoned = true;
            return false;
        }
        if (ch == key_backspace) {
            if (length == 0)
                continue;
            text[--length] = 0;
            // Back over the echoed character, across a wrapped line too.
            if (console.column > 1)
                --console.column;
            else if (console.row > 1) {
                console.column = console_columns;
                --console.row;
            }
            const int column = console.column, row = console.row;
            console_put(' ');
            console_goto(column, row);
            continue;
        }
        if (length + 1 < size && accept(text, length, ch)) {
            text[length++] = static_cast<char>(ch);
            text[length] = 0;
            console_put(static_cast<std::uint8_t>(ch));
        }
    }
}

static int hex_digit(int ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

bool console_read_hex(std::int32_t& value, int max_digits)
{
    if (max_digits < 1)
        max_digits = 1;
    if (max_digits > 8)
        max_digits = 8;
    char text[12];
    const bool entered = read_line(text, sizeof text, [max_digits](const char* typed, std::size_t length, int ch) {
        const bool signed_input = length > 0 && (typed[0] == '-' || typed[0] == '+');
        if (ch == '-' || ch == '+')
            return length == 0;
        return hex_digit(ch) >= 0 && static_cast<int>(length) - signed_input < max_digits;
    });
    if (!entered)
        return false;
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (!*p)
        return false;
    std::uint32_t v = 0;
    for (; *p; ++p)
        v = v << 4 | static_cast<std::uint32_t>(hex_digit(*p));
    value = static_cast<std::int32_t>(negative ? 0u - v : v);
    return true;
}

void console_read_word(char* buffer, std::size_t size)
{
    if (size == 0)
        return;
    read_line(buffer, size, [](const char*, std::size_t, int ch) { return ch > ' ' && ch < 0x7F; });
}

void console_read_text(char* buffer, std::size_t size)
{
    if (size == 0)
        return;
    read_line(buffer, size, [](const char*, std::size_t, int ch) { return ch >= ' ' && ch < 0x7F; });
}
