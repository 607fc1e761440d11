// The picture of the keys: the MO6 keyboard drawn with the library's
// primitives and the menus' font, each key with the PC key that plays it
// under the tables in force, and the emulator's own keys below. It is drawn
// once into a 640 x 400 canvas, shown at the largest whole scale the window
// holds (shrunk in a smaller one), and stays until F1, Escape or the key that opened it is pressed.
#include <allegro.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/host.h"
#include "app/hotkeys.h"
#include "app/key_help.h"
#include "app/options.h"
#include "devices/keyboard.h"
#include "front/window/allegro_devices.h"
#include "front/window/allegro_window.h"

namespace {

constexpr int canvas_w = 640, canvas_h = 400;
constexpr int glyph = 8;  // the menus' font is 8 x 8
constexpr int left = 16, top = 22, quarter = 8, key_h = 32, row_step = 34;

struct Colours {
    int ground, title, cap, cap_moved, cap_none, cap_taken, outline, mo6_text, pc_text, keys_text, what_text;
};

Colours colours()
{
    return {makecol32(24, 32, 56),    makecol32(255, 255, 255), makecol32(208, 208, 200),
            makecol32(240, 200, 60),  makecol32(96, 96, 108),   makecol32(200, 110, 110),
            makecol32(16, 16, 24),
            makecol32(30, 60, 170),   makecol32(0, 0, 0),       makecol32(240, 200, 60),
            makecol32(220, 220, 220)};
}

// What fits in n glyphs.
std::string cut(const std::string& text, int room)
{
    return static_cast<int>(text.size()) <= room ? text : text.substr(0, static_cast<std::size_t>(std::max(room, 0)));
}

void draw_text(BITMAP* b, const std::string& text, int x, int y, int colour)
{
    textout_ex(b, font, text.c_str(), x, y, colour, -1);
}

// An arrow pointing one way ('^', 'v', '<', '>') in a glyph's square at (x, y).
void draw_arrow(BITMAP* b, char way, int x, int y, int colour)
{
    const int s = glyph - 1;
    if (way == '^')
        triangle(b, x, y + s, x + s, y + s, x + s / 2, y, colour);
    else if (way == 'v')
        triangle(b, x, y, x + s, y, x + s / 2, y + s, colour);
    else if (way == '<')
        triangle(b, x + s, y, x + s, y + s, x, y + s / 2, colour);
    else
        triangle(b, x, y, x, y + s, x + s, y + s / 2, colour);
}

// The way of an arrow key's PC code (either twin, or the E0 key alone).
char arrow_of(std::uint8_t code)
{
    switch (code & 0x7F) {
    case 0x48: return '^';
    case 0x50: return 'v';
    case 0x4B: return '<';
    case 0x4D: return '>';
    default: return 0;
    }
}

void draw_cap(BITMAP* b, const KeyCap& k, const Colours& c, bool in_english)
{
    const int x = left + k.x * quarter, y = top + k.row * row_step + (k.row > 0 ? 6 : 0);
    const int w = k.width * quarter - 2;
    const std::uint8_t code = keyboard.key_table[k.number];
    int fill = c.cap;
    if (code == 0)
        fill = c.cap_none;
    else if (key_taken_by(code))
        fill = c.cap_taken;
    else if (code != default_key_code(k.number))
        fill = c.cap_moved;
    rectfill(b, x, y, x + w - 1, y + key_h - 1, fill);
    rect(b, x, y, x + w - 1, y + key_h - 1, c.outline);
    const int room = (w - 4) / glyph;
    // The arrows' legends are arrows, and so are the PC arrows' names.
    const std::string legend = k.legend;
    if (legend.size() == 1 && std::string("^v<>").find(legend[0]) != std::string::npos)
        draw_arrow(b, legend[0], x + 3, y + 3, c.mo6_text);
    else
        draw_text(b, cut(legend, room), x + 3, y + 3, c.mo6_text);
    const int pc_y = y + key_h - glyph - 4;
    if (const char way = arrow_of(code)) {
        draw_arrow(b, way, x + (w - glyph) / 2, pc_y, c.pc_text);
        return;
    }
    const std::string pc = cut(code ? pc_key_label(code, in_english) : "-", room);
    draw_text(b, pc, x + (w - static_cast<int>(pc.size()) * glyph) / 2, pc_y, c.pc_text);
}

void draw_keys(BITMAP* b, bool in_english)
{
    const Colours c = colours();
    clear_to_color(b, c.ground);
    draw_text(b,
              in_english ? "MO6 keyboard: on each key, the PC key that plays it"
                         : "Clavier du MO6 : sur chaque touche, la touche du PC qui la joue",
              left, 6, c.title);
    for (const KeyCap& k : key_caps)
        draw_cap(b, k, c, in_english);

    // What the colours say, beside a key drawn small.
    const int legend_y = top + 5 * row_step + 6 + key_h + 6;
    rectfill(b, left, legend_y, left + 9, legend_y + 7, c.cap_moved);
    draw_text(b, in_english ? "moved by remap.key" : "d\xe9plac\xe9" "e par remap.key", left + 14, legend_y,
              c.what_text);
    rectfill(b, left + 184, legend_y, left + 193, legend_y + 7, c.cap_none);
    draw_text(b, in_english ? "no PC key" : "aucune touche du PC", left + 198, legend_y, c.what_text);
    rectfill(b, left + 368, legend_y, left + 377, legend_y + 7, c.cap_taken);
    draw_text(b, in_english ? "its PC key is the emulator's" : "sa touche est \xe0 l'\xe9mulateur", left + 382,
              legend_y, c.what_text);

    // The emulator's keys in two columns, the joysticks across the width.
    const std::vector<KeyHelpLine> lines = key_help_lines(in_english, true);
    std::vector<KeyHelpLine> short_lines, wide_lines;
    for (const KeyHelpLine& line : lines)
        (line.keys.rfind(in_english ? "joystick" : "manette", 0) == 0 ? wide_lines : short_lines).push_back(line);
    const int list_y = legend_y + 16, line_h = 11, column_w = (canvas_w - 2 * left) / 2;
    const int per_column = static_cast<int>((short_lines.size() + 1) / 2);
    // Each column's keys as wide as its widest.
    std::array<int, 2> keys_room{};
    for (int i = 0; i < static_cast<int>(short_lines.size()); ++i)
        keys_room[i / per_column] = std::max(keys_room[i / per_column], static_cast<int>(short_lines[i].keys.size()));
    for (int i = 0; i < static_cast<int>(short_lines.size()); ++i) {
        const int column = i / per_column, room = std::min(keys_room[column], 16);
        const int x = left + column * column_w, y = list_y + (i % per_column) * line_h;
        draw_text(b, cut(short_lines[i].keys, room), x, y, c.keys_text);
        draw_text(b, cut(short_lines[i].what, column_w / glyph - room - 2), x + (room + 1) * glyph, y, c.what_text);
    }
    int y = list_y + per_column * line_h + 4;
    constexpr int stick_room = 10;
    for (const KeyHelpLine& line : wide_lines) {
        draw_text(b, cut(line.keys, stick_room), left, y, c.keys_text);
        draw_text(b, cut(line.what, (canvas_w - 2 * left) / glyph - stick_room - 1),
                  left + (stick_room + 1) * glyph, y, c.what_text);
        y += line_h;
    }
    draw_text(b, in_english ? "F1 or Escape: back to the machine" : "F1 ou Echap : retour au MO6", left,
              canvas_h - 14, c.title);
}

// The canvas over the whole window, centred at a whole scale; a window
// smaller than the canvas gets it shrunk to fit, the texts blurred but whole.
void show(BITMAP* canvas)
{
    int w = canvas_w, h = canvas_h;
    const int scale = std::min(window_width / canvas_w, window_height / canvas_h);
    if (scale >= 1) {
        w *= scale;
        h *= scale;
    } else {
        w = std::min(window_width, window_height * canvas_w / canvas_h);
        h = w * canvas_h / canvas_w;
    }
    const int x = (window_width - w) / 2, y = (window_height - h) / 2;
    clear_to_color(window_buffer, colours().ground);
    stretch_blit(canvas, window_buffer, 0, 0, canvas_w, canvas_h, x, y, w, h);
    blit(window_buffer, screen, 0, 0, 0, 0, window_width, window_height);
}

// The keys that close the picture: Escape, F1 and the help key's own.
bool closes(std::uint8_t code)
{
    if (code == pc_escape || code == 0x3B)
        return true;
    for (const KeyCombo& combo : hotkey_keys[static_cast<int>(HotkeyAction::Keys)])
        if (combo.code && (combo.code == code || (combo.code < 0x80 && combo.code == (code & 0x7F))))
            return true;
    return false;
}

} // namespace

void allegro_key_picture()
{
    if (!window_buffer)
        return;
    BITMAP* canvas = create_bitmap_ex(32, canvas_w, canvas_h);
    if (!canvas)
        return;
    // The texts are Latin-1, as the dialogs' are.
    const int text_format = get_uformat();
    set_uformat(U_ASCII);
    draw_keys(canvas, menus_in_english());
    set_uformat(text_format);

    // A closing key counts once it has been seen up: the key that opened
    // the picture (F1, say) is still down, and its repeats are no new press.
    std::array<bool, KEY_MAX> was_up{};
    for (int round = 0; !host.quit_requested(); ++round) {
        if (round % 5 == 0)
            show(canvas);
        bool close = false;
        for (int k = 1; k < KEY_MAX; ++k) {
            const std::uint8_t code = allegro_pc_code(k);
            if (!code || !closes(code))
                continue;
            if (!key[k])
                was_up[k] = true;
            else if (was_up[k])
                close = true;
        }
        if (close)
            break;
        rest(20);
    }
    clear_keybuf();
    destroy_bitmap(canvas);
    redraw_window();
    present_window();
}
