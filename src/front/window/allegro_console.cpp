// The debugger's console in the window: the 80 x 25 cells drawn as 8 x 16
// pixel characters of code page 437 in the 16 PC text colours, and its keys
// read from the library's key buffer. The library's font gives the printable
// ASCII glyphs (8 x 8, doubled in height as the PC's 8 x 16 font is tall);
// the box-drawing and block characters the debugger's screens are built from
// are drawn here, so the frames join from cell to cell.
#include <array>
#include <chrono>
#include <cstdint>

#include "frame/frame.h"
#include "front/window/allegro_window.h"
#include "app/console.h"
#include "app/host.h"

namespace {

constexpr int glyph_width = 8, glyph_height = 16;

// One row per byte, bit 7 the leftmost pixel.
using Glyph = std::array<std::uint8_t, glyph_height>;
std::array<Glyph, 256> glyphs;
bool glyphs_ready = false;

// The 16 colours of the PC text modes.
constexpr std::array<std::uint32_t, 16> text_colours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Arms of a box-drawing character, 0 none, 1 single, 2 double line; in code
// page 437 order from 0xB3 to 0xDA.
struct Arms {
    std::uint8_t up, down, left, right;
};
constexpr std::array<Arms, 0xDA - 0xB3 + 1> box_arms = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0},  // B3 B4 B5 B6
    {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0},  // B7 B8 B9 BA
    {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},  // BB BC BD BE
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1},  // BF C0 C1 C2
    {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // C3 C4 C5 C6
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},  // C7 C8 C9 CA
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},  // CB CC CD CE
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1},  // CF D0 D1 D2
    {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},  // D3 D4 D5 D6
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},  // D7 D8 D9 DA
}};

// Single lines run through column 3 and row 7, double lines one pixel either
// side. A single line runs on across the strokes it meets; a stroke of a
// double line ends where it meets the nearer stroke of the arm at its side,
// so that double corners and junctions close the way the PC's font draws them.
Glyph box_glyph(Arms a)
{
    // The strokes as rectangles (x0, x1, y0, y1), inclusive.
    struct Stroke {
        int x0, x1, y0, y1;
    };
    std::array<Stroke, 12> strokes;
    int n = 0;
    auto vertical = [&](int x, int from, int to) { strokes[n++] = {x, x, from, to}; };
    auto horizontal = [&](int y, int from, int to) { strokes[n++] = {from, to, y, y}; };
    auto first = [](int weight) { return weight == 2 ? 2 : 3; };  // left or top stroke
    auto last = [](int weight) { return weight == 2 ? 4 : 3; };   // right or bottom stroke
    const int v = a.up > a.down ? a.up : a.down, h = a.left > a.right ? a.left : a.right;
    const int left_x = v ? first(v) : 3, right_x = v ? last(v) : 3;
    const int top_y = h ? first(h) + 4 : 7, bottom_y = h ? last(h) + 4 : 7;

    if (a.up == 1)
        vertical(3, 0, bottom_y);
    if (a.down == 1)
        vertical(3, top_y, glyph_height - 1);
    if (a.left == 1)
        horizontal(7, 0, right_x);
    if (a.right == 1)
        horizontal(7, left_x, glyph_width - 1);
    // Each stroke of a double arm: the arm at its side (left of the left
    // stroke...) stops it; with none, it meets the far strokes or runs on.
    for (int side = 0; side < 2; ++side) {
        const int x = side ? 4 : 2, y = side ? 8 : 6;
        const int beside_v = side ? a.right : a.left, beside_h = side ? a.down : a.up;
        if (a.up == 2)
            vertical(x, 0, beside_v ? first(beside_v) + 4 : a.down ? 8 : bottom_y);
        if (a.down == 2)
            vertical(x, beside_v ? last(beside_v) + 4 : a.up ? 8 : top_y, glyph_height - 1);
        if (a.left == 2)
            horizontal(y, 0, beside_h ? first(beside_h) : a.right ? 4 : right_x);
        if (a.right == 2)
            horizontal(y, beside_h ? last(beside_h) : a.left ? 4 : left_x, glyph_width - 1);
    }
    Glyph g{};
    for (int y = 0; y < glyph_height; ++y)
        for (int k = 0; k < n; ++k)
            if (y >= strokes[k].y0 && y <= strokes[k].y1)
                for (int x = strokes[k].x0; x <= strokes[k].x1; ++x)
                    g[y] = static_cast<std::uint8_t>(g[y] | 0x80 >> x);
    return g;
}

// Shades (0xB0..0xB2) and blocks (0xDB..0xDF).
Glyph block_glyph(int ch)
{
    Glyph g{};
    for (int y = 0; y < glyph_height; ++y) {
        switch (ch) {
        case 0xB0: g[y] = (y & 1) ? 0x22 : 0x88; break;
        case 0xB1: g[y] = (y & 1) ? 0x55 : 0xAA; break;
        case 0xB2: g[y] = (y & 1) ? 0xDD : 0x77; break;
        case 0xDB: g[y] = 0xFF; break;
        case 0xDC: g[y] = y >= 8 ? 0xFF : 0; break;
        case 0xDD: g[y] = 0xF0; break;
        case 0xDE: g[y] = 0x0F; break;
        case 0xDF: g[y] = y < 8 ? 0xFF : 0; break;
        }
    }
    return g;
}

void build_glyphs()
{
    BITMAP* cell = create_bitmap_ex(8, 8, 8);
    if (!cell)
        return;
    for (int ch = 0x20; ch < 0x7F; ++ch) {
        const char text[2] = {static_cast<char>(ch), 0};
        clear_to_color(cell, 0);
        textout_ex(cell, font, text, 0, 0, 1, 0);
        for (int y = 0; y < 8; ++y) {
            std::uint8_t bits = 0;
            for (int x = 0; x < 8; ++x)
                if (getpixel(cell, x, y))
                    bits |= static_cast<std::uint8_t>(0x80 >> x);
            glyphs[ch][2 * y] = glyphs[ch][2 * y + 1] = bits;
        }
    }
    destroy_bitmap(cell);
    for (int ch = 0xB3; ch <= 0xDA; ++ch)
        glyphs[ch] = box_glyph(box_arms[ch - 0xB3]);
    for (int ch : {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF})
        glyphs[ch] = block_glyph(ch);
    glyphs_ready = true;
}

bool cursor_phase_on()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return (ms / 266) % 2 == 0;  // about the PC's blink rate
}

std::uint32_t pixel_colour(int index)
{
    const std::uint32_t rgb = text_colours[index & 15];
    return static_cast<std::uint32_t>(makecol32(static_cast<int>(rgb >> 16), (rgb >> 8) & 0xFF, rgb & 0xFF));
}

}  // namespace

void draw_console(BITMAP* target, int x, int y, int scale)
{
    if (!glyphs_ready)
        build_glyphs();
    std::array<std::uint32_t, 16> colours;
    for (int i = 0; i < 16; ++i)
        colours[i] = pixel_colour(i);
    const bool cursor_on = console.cursor_visible && cursor_phase_on();
    for (int row = 1; row <= console_rows; ++row)
        for (int column = 1; column <= console_columns; ++column) {
            const ConsoleCell& c = console_cell(column, row);
            const std::uint32_t fg = colours[c.attr & 15], bg = colours[c.attr >> 4];
            const bool cursor_here = cursor_on && column == console.column && row == console.row;
            const Glyph& g = glyphs[c.ch];
            const int left = x + (column - 1) * glyph_width * scale;
            for (int gy = 0; gy < glyph_height; ++gy) {
                // The PC's normal cursor: an underline in the last two rows.
                const std::uint8_t bits = cursor_here && gy >= glyph_height - 2 ? 0xFF : g[gy];
                for (int k = 0; k < scale; ++k) {
                    const int py = y + ((row - 1) * glyph_height + gy) * scale + k;
                    auto* line = reinterpret_cast<std::uint32_t*>(target->line[py]) + left;
                    for (int gx = 0; gx < glyph_width; ++gx) {
                        const std::uint32_t colour = (bits & (0x80 >> gx)) ? fg : bg;
                        for (int s = 0; s < scale; ++s)
                            *line++ = colour;
                    }
                }
            }
        }
}

// Waits for a key with the window shown: presenting keeps the console (and the
// blinking cursor) on screen, and the emulated screen during the d command.
// Once the window's close button is pressed every read is Escape: it backs
// out of typed input, the memory manager and the console in turn, and the
// frame loop then ends the program as it does outside the debugger.
int allegro_console_read_key()
{
    // Without the keyboard no key can come: back out rather than wait.
    if (!keyboard_driver)
        return KEY_ESC << 8 | key_escape;
    while (!keypressed()) {
        if (host.quit_requested())
            return KEY_ESC << 8 | key_escape;
        present_window();
        rest(20);
    }
    return readkey();
}

bool allegro_console_escape_pressed()
{
    if (!keyboard_driver || host.quit_requested())
        return true;
    // The window keeps showing the console as it was when the run started.
    static std::uint32_t presented_tick = 0;
    if (tick_count.load(std::memory_order_relaxed) != presented_tick) {
        presented_tick = tick_count.load(std::memory_order_relaxed);
        present_window();
    }
    while (keypressed())
        if ((readkey() >> 8) == KEY_ESC)
            return true;
    return false;
}
