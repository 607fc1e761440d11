#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/host.h"

Console console{};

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

int console_read_key() { return host.console_read_key(); }

std::deque<int> console_key_queue;
void console_queue_key(int key) { console_key_queue.push_back(key); }

// Echoed line input is completed with the debugger.
bool console_read_hex(std::int32_t&, int) { return false; }
void console_read_word(char* buffer, std::size_t size)
{
    if (size)
        buffer[0] = 0;
}
