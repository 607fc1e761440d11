#include "video/screen.h"

#include "frame/requests.h"
#include "memory/pages.h"
#include "video/palette.h"
#include "video/render.h"

ScreenState screen_state{0, ScreenKind::Vga};

static void keep_kind(ScreenKind kind) { screen_kind = kind; }
ScreenHooks screen_hooks{.set_screen = keep_kind};

static void show_wide()
{
    set_pc_colour(0, palette_state.table[wide_border_entry]);
    screen_hooks.set_screen(ScreenKind::Wide);
    screen_state.picture_kind = ScreenKind::Wide;
    load_palette_table(1, palette_table_size - 1);
    redraw_all();
}

static void show_vga()
{
    screen_hooks.set_screen(ScreenKind::Vga);
    screen_state.picture_kind = ScreenKind::Vga;
    load_palette_table(0, palette_table_size - 1);
    redraw_all();
}

void redraw_all()
{
    for (std::uint32_t i = 0; i < screen_positions; ++i)
        write_video_byte(i, render_request);
}

void restore_picture(const std::array<PcColour, palette_table_size>& shown)
{
    screen_hooks.set_screen(screen_state.picture_kind);
    for (int i = 0; i < palette_table_size; ++i)
        set_pc_colour(i, shown[i]);
    redraw_all();
}

void screen_setup()
{
    if (screen_state.display_mode == mode_80_columns)
        show_wide();
    else
        show_vga();
}

void wide_switch()
{
    save_palette_table(0, 16);
    show_wide();
    cancel_wide_switch();
}

void set_display_mode(std::uint8_t value)
{
    if (value == screen_state.display_mode)
        return;
    screen_state.display_mode = value;
    memory.io_page[0x7DC] = value;
    if (value == mode_80_columns) {
        schedule_wide_switch();
        display_changed();
        return;
    }
    cancel_wide_switch();
    if (screen_kind == ScreenKind::Wide) {
        save_palette_table(1, 16);
        show_vga();
        // Entry 0 of the table is the border as it was when the wide screen
        // came up, or the wide screen's black if the debugger was entered
        // from it: the border colour is the live one.
        set_pc_colour(0, get_pc_colour(palette_state.border + 1));
    } else {
        display_changed();
    }
}

void text_screen()
{
    save_palette_table(0, 16);
    // Index 0 of the wide screen is its black, not the border: the debugger
    // may change the mode and come back to the 320 x 200 screen.
    if (screen_kind == ScreenKind::Wide)
        palette_state.table[0] = get_pc_colour(palette_state.border + 1);
    screen_hooks.set_screen(ScreenKind::Text);
}
