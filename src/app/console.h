#pragma once
// Our text screen for the debugger, in place of the PC's text mode: 80 x 25
// cells of a code page 437 character and an attribute (text colour in the
// low four bits, background in the high four), positions (column, row) from
// (1, 1). It is a plain cell buffer; the Allegro host draws it in the window,
// and tests read the cells.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int console_columns = 80, console_rows = 25;

struct ConsoleCell {
    std::uint8_t ch, attr;
};

struct Console {
    std::array<ConsoleCell, console_columns * console_rows> cells;
    int column, row;          // cursor, 1-based
    std::uint8_t attr;        // current text and background colour
    bool cursor_visible;
};

extern Console console;

// The 16 PC text colours by number.
enum ConsoleColour : std::uint8_t {
    BLACK = 0, BLUE = 1, GREEN = 2, CYAN = 3, RED = 4, MAGENTA = 5, BROWN = 6, LIGHTGRAY = 7,
    DARKGRAY = 8, LIGHTBLUE = 9, LIGHTGREEN = 10, LIGHTCYAN = 11, LIGHTRED = 12,
    LIGHTMAGENTA = 13, YELLOW = 14, WHITE = 15,
};

void console_reset();
void console_goto(int column, int row);
void console_text_colour(int colour);
void console_background(int colour);
void console_clear();
// Formatted print at the cursor: wraps at column 80, scrolls past row 25;
// '\n' moves down keeping the column, '\r' returns to column 1.
void console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console_put(std::uint8_t ch);
// Moves the cells of the rectangle (left, top)..(right, bottom) so that its
// top left corner lands at (to_column, to_row).
void console_copy_rect(int left, int top, int right, int bottom, int to_column, int to_row);
void console_show_cursor(bool visible);

// One key without echo: (scancode << 8) | ascii, as the host reports it.
// Commands look at the ascii byte only.
int console_read_key();
inline int key_ascii(int key) { return key & 0xFF; }
constexpr int key_backspace = 8, key_tab = 9, key_enter = 13, key_escape = 27;

// Echoed input at the cursor, ended by Enter, edited with Backspace; Escape
// abandons what was typed. Characters that cannot belong to the field are
// refused as they are typed, so the echo always shows what will be used.
// A hex number: an optional sign, then up to max_digits digits; false when no
// digit was typed (value left alone). A word (no spaces) of at most size - 1
// characters: typing stops there, the buffer is never overrun.
bool console_read_hex(std::int32_t& value, int max_digits = 8);
void console_read_word(char* buffer, std::size_t size);
// The same with blanks allowed: a line of words (a breakpoint).
void console_read_text(char* buffer, std::size_t size);
// True when the last hex or word input ended with Escape: the command that
// asked for it is cancelled, not run with older values.
bool console_input_abandoned();

// Keys waiting for the console in headless runs and tests (the null host's
// console_read_key takes them from here), in the form console_read_key gives.
void console_queue_key(int key);
void console_queue_text(const char* text);
void console_clear_keys();
// A run of the debugger looks for Escape every few thousand instructions;
// count looks that find none, queued so that a replayed run stops where the
// recorded one did (a script's "\." in console text).
void console_queue_polls(long count);
// The null host's side: the next queued key, false when none is left
// (looks queued before it are passed over).
bool console_take_queued_key(int& key);
// The null host's look for Escape during a run: a queued look takes one and
// finds none; any other queued key is taken, and stops the run only if it
// is Escape; with nothing queued the run stops.
bool console_take_queued_poll();
// True (and the key consumed) when the next queued key is Escape.
bool console_take_queued_escape();
bool console_queue_empty();

// The character and attribute at (column, row), for tests and renderers.
inline const ConsoleCell& console_cell(int column, int row)
{
    return console.cells[(row - 1) * console_columns + (column - 1)];
}
