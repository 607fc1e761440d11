// The slot dialog's array and the object that draws a slot: its picture in
// the palette entries prepare_slot_list gave its colours, its number in the
// corner (inverted for the slot F7 and F8 use), when it was saved under it,
// and a frame and an inverted line for the one with the focus.
#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "ui/dialog_arrays.h"
#include "ui/slot_list.h"

namespace {

constexpr int fg = 19, bg = 20, mg = 8;
constexpr int picture_inset = 13;  // (cell width - thumbnail width) / 2

constexpr void* text(const char* s)
{
    return const_cast<char*>(s);
}

// "25/12 15:40", when the slot's file was written; empty for an empty slot.
std::string saved_when(const SlotSummary& s)
{
    char when[24] = {};
    std::tm local{};
    if (s.saved && localtime_r(&s.saved_at, &local))
        std::strftime(when, sizeof when, "%d/%m %H:%M", &local);
    return when;
}

void centred_line(BITMAP* b, int cx, int y, const char* line, int colour)
{
    textout_centre_ex(b, font, line, cx, y + (thumbnail_height - 8) / 2, colour, -1);
}

void draw_slot(BITMAP* b, const DIALOG* d)
{
    const int slot = d->d1;
    const SlotSummary& s = slot_list_view.slots[slot - 1];
    const bool english = slot_list_view.in_english;
    const int x = d->x + picture_inset, y = d->y + 1, cx = d->x + d->w / 2;
    const bool focused = d->flags & D_GOTFOCUS;
    rect(b, x - 1, y - 1, x + thumbnail_width, y + thumbnail_height, focused ? fg : bg);

    const Thumbnail& t = s.thumbnail;
    if (!t.empty()) {
        const std::vector<std::uint8_t>& entries = slot_list_view.palette_index[slot - 1];
        for (int py = 0; py < thumbnail_height; ++py)
            for (int px = 0; px < thumbnail_width; ++px) {
                const int from = py * t.height / thumbnail_height * t.width + px * t.width / thumbnail_width;
                putpixel(b, x + px, y + py, entries[t.pixels[from]]);
            }
    } else {
        rectfill(b, x, y, x + thumbnail_width - 1, y + thumbnail_height - 1, bg);
        rect(b, x, y, x + thumbnail_width - 1, y + thumbnail_height - 1, mg);
        if (!s.saved)
            centred_line(b, cx, y, english ? "empty" : "vide", mg);
        else if (!s.problem.empty())
            centred_line(b, cx, y, english ? "unreadable" : "illisible", fg);
        else
            centred_line(b, cx, y, english ? "no picture" : "sans image", fg);
    }

    // The number in the picture's corner, inverted for the slot in use.
    const bool current = slot == slot_list_view.current;
    rectfill(b, x, y, x + 9, y + 9, current ? fg : bg);
    textout_ex(b, font, std::to_string(slot).c_str(), x + 1, y + 1, current ? bg : fg, -1);

    // Under it, when it was saved, inverted under the focus (an empty slot's
    // line is a bar).
    const int label_y = y + thumbnail_height + 1;
    rectfill(b, d->x, label_y, d->x + d->w - 1, label_y + 6, bg);
    // A save of an older mo6box, under the medium's base name alone, shows
    // that name: it may hold another medium of the same name.
    std::string when = saved_when(s);
    if (s.former_name) {
        when = s.path.substr(s.path.find_last_of('/') + 1);
        if (when.size() > 12)
            when = when.substr(0, 11) + "~";
    }
    const int half = std::max(text_length(font, when.c_str()), thumbnail_width) / 2 + 1;
    if (focused)
        rectfill(b, cx - half, label_y, cx + half - 1, label_y + 6, fg);
    textout_centre_ex(b, font, when.c_str(), cx, label_y, focused ? bg : fg, -1);
}

int d_slot_proc(int msg, DIALOG* d, int c)
{
    if (msg == MSG_DRAW) {
        draw_slot(gui_get_screen(), d);
        return D_O_K;
    }
    return d_button_proc(msg, d, c);
}

}  // namespace

// clang-format off
#define SLOT(n, col, row) {d_slot_proc, 1 + (col) * 106, 11 + (row) * 59, 106, 59, fg, bg, '0' + (n), D_EXIT, (n), 0, nullptr, nullptr, nullptr}
DIALOG slot_dialog[] = {
    // proc               x    y    w    h    fg  bg  key  flags       d1 d2 dp
    {d_shadow_box_proc,   0,   0, 319, 199, fg, bg, 0,   D_DISABLED, 0, 0, nullptr, nullptr, nullptr},
    {d_ctext_proc,      160,   2,   0,   0, fg, bg, 0,   0,          0, 0, slot_list_view.title, nullptr, nullptr},
    SLOT(1, 0, 0), SLOT(2, 1, 0), SLOT(3, 2, 0),
    SLOT(4, 0, 1), SLOT(5, 1, 1), SLOT(6, 2, 1),
    SLOT(7, 0, 2), SLOT(8, 1, 2), SLOT(9, 2, 2),
    {d_radio_proc,        6, 189,  84,  10, fg, bg, 'c', D_SELECTED, 1, 0, text("&Charger"), nullptr, nullptr},
    {d_radio_proc,       96, 189, 136,  10, fg, bg, 'r', 0,          1, 0, text("&R\xE9server \xE0 F7"), nullptr, nullptr},
    {d_button_proc,     248, 188,  66,  10, fg, bg, 0,   D_EXIT,     0, 0, text("RETOUR"), nullptr, nullptr},
    {d_yield_proc,        0,   0,   0,   0, 0,  0,  0,   0,          0, 0, nullptr, nullptr, nullptr},
    {nullptr,             0,   0,   0,   0, 0,  0,  0,   0,          0, 0, nullptr, nullptr, nullptr},
};
#undef SLOT
// clang-format on
