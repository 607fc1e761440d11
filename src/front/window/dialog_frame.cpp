// The frame every emulator dialog runs in. The dialog is drawn into the
// emulated picture itself: the current indexed surface is wrapped as an
// 8-bit bitmap and handed to the GUI, so the objects are palette indexes
// (19, 20, and 8 for disabled ones) shown through the live palette and
// scaled with the picture, as on the machine's own screen. Our own loop of
// updates presents the window with a pointer of our own drawn in, and scales
// the host mouse position down to picture coordinates.
#include <allegro.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "frame/frame.h"
#include "front/window/allegro_window.h"
#include "app/host.h"
#include "app/key_recorder.h"
#include "video/surfaces.h"
#include "video/render.h"
#include "ui/dialog_arrays.h"
#include "front/window/dialog_frame.h"

namespace {

struct Picture {
    std::uint8_t* pixels;
    int width, height;
};

Picture current_picture()
{
    if (screen_kind == ScreenKind::Wide)
        return {picture_pixels(ScreenKind::Wide), wide_width, wide_height};
    return {picture_pixels(ScreenKind::Vga), vga_width, vga_height};
}

// A memory bitmap whose rows are the surface's rows: the GUI then draws
// straight into the picture that present_window shows. The bitmap's own
// pixel block goes unused; it is made once per surface and kept.
BITMAP* wrap(const Picture& p)
{
    static BITMAP* vga = nullptr;
    static BITMAP* wide = nullptr;
    BITMAP*& b = p.width == vga_width ? vga : wide;
    if (!b) {
        b = create_bitmap_ex(8, p.width, p.height);
        if (!b)
            return nullptr;
        for (int y = 0; y < p.height; ++y)
            b->line[y] = p.pixels + y * p.width;
    }
    return b;
}

Picture shown; // the picture of the dialog being run, for the mouse hooks

int picture_mouse_x()
{
    const ScreenPlacement at = screen_placement();
    return std::clamp((mouse_x - at.x) / at.scale, 0, shown.width - 1);
}

int picture_mouse_y()
{
    const ScreenPlacement at = screen_placement();
    return std::clamp((mouse_y - at.y) / at.scale, 0, shown.height - 1);
}

// An arrow in the fixed black (17) and white (18) of the palette table, so
// that it shows whatever colours the emulated program has set.
constexpr int pointer_w = 8, pointer_h = 12;
constexpr std::array<const char*, pointer_h> pointer_shape = {
    "#       ", "##      ", "#.#     ", "#..#    ", "#...#   ", "#....#  ",
    "#.....# ", "#......#", "#...####", "#..#    ", "#.#     ", "##      ",
};
constexpr std::uint8_t pointer_outline = 17, pointer_fill = 18;

struct PointerUnder {
    int x = 0, y = 0;
    std::array<std::uint8_t, pointer_w * pointer_h> pixels{};
};

// Draws the pointer into the picture, keeping what it covers in under.
void draw_pointer(const Picture& p, int x, int y, PointerUnder& under)
{
    under.x = x;
    under.y = y;
    for (int r = 0; r < pointer_h; ++r)
        for (int c = 0; c < pointer_w; ++c) {
            if (x + c >= p.width || y + r >= p.height)
                continue;
            std::uint8_t& px = p.pixels[(y + r) * p.width + x + c];
            under.pixels[r * pointer_w + c] = px;
            const char s = pointer_shape[r][c];
            if (s != ' ')
                px = s == '#' ? pointer_outline : pointer_fill;
        }
}

void erase_pointer(const Picture& p, const PointerUnder& under)
{
    for (int r = 0; r < pointer_h; ++r)
        for (int c = 0; c < pointer_w; ++c)
            if (under.x + c < p.width && under.y + r < p.height)
                p.pixels[(under.y + r) * p.width + under.x + c] = under.pixels[r * pointer_w + c];
}

void present_with_pointer(const Picture& p, bool pointer)
{
    PointerUnder under;
    if (pointer)
        draw_pointer(p, picture_mouse_x(), picture_mouse_y(), under);
    present_window();
    if (pointer)
        erase_pointer(p, under);
}

} // namespace

int run_picture_dialog(DIALOG* dialog, int focus)
{
    shown = current_picture();
    BITMAP* surface = wrap(shown);
    if (!surface)
        return -1;

    // The texts are Latin-1; the library's own strings (driver names, the
    // file chooser's buttons) are never used inside these dialogs, so the
    // 8-bit format is safe for the length of the run.
    const int text_format = get_uformat();
    set_uformat(U_ASCII);
    gui_set_screen(surface);
    gui_fg_color = 19;
    gui_bg_color = 20;
    gui_mg_color = 8;
    int (*host_mouse_x)() = gui_mouse_x;
    int (*host_mouse_y)() = gui_mouse_y;
    gui_mouse_x = picture_mouse_x;
    gui_mouse_y = picture_mouse_y;
    const bool pointer = install_mouse() >= 0 && mouse_driver;

    clear_keybuf();
    // The pop-up: what lies under the dialog, its shadow included, goes back
    // when it closes. Without memory for the copy the dialog still runs; the
    // full redraw that follows every dialog repaints the picture.
    const DIALOG& frame = dialog[0];
    BITMAP* under = create_bitmap_ex(8, frame.w + 1, frame.h + 1);
    if (under)
        blit(surface, under, frame.x, frame.y, 0, 0, frame.w + 1, frame.h + 1);

    DIALOG_PLAYER* player = init_dialog(dialog, focus);
    present_with_pointer(shown, pointer);
    // Present at most once a tick unless the pointer moves: the dialog then
    // idles in d_yield_proc instead of converting the picture a thousand
    // times a second.
    std::uint32_t presented_tick = tick_count.load();
    int presented_x = mouse_x, presented_y = mouse_y;
    // The window's close button ends the program at the next frame end; a
    // dialog open then closes as with Escape instead of holding it back.
    bool closing = false;
    while (!(closing = host.quit_requested()) && update_dialog(player)) {
        const std::uint32_t now = tick_count.load();
        if (now != presented_tick || mouse_x != presented_x || mouse_y != presented_y) {
            present_with_pointer(shown, pointer);
            presented_tick = now;
            presented_x = mouse_x;
            presented_y = mouse_y;
        }
    }
    const int closed_by = shutdown_dialog(player);

    if (under) {
        blit(under, surface, 0, 0, frame.x, frame.y, frame.w + 1, frame.h + 1);
        destroy_bitmap(under);
    }
    gui_mouse_x = host_mouse_x;
    gui_mouse_y = host_mouse_y;
    gui_set_screen(nullptr);
    set_uformat(text_format);
    present_window();
    return closing ? -1 : closed_by;
}

static int library_run_dialog(DialogId id)
{
    if (host.headless)
        return headless_dialog(id);
    const std::uint32_t choices = dialog_choices(id);
    // The focus starts on the first button that takes it, not on the
    // disabled disk button the library would give it to.
    const int result = run_picture_dialog(dialog_of(id), first_enabled_object(id));
    record_dialog_keys(dialog_replay_keys(id, choices, result));
    return result;
}

int (*run_dialog)(DialogId id) = library_run_dialog;

// file_chooser.cpp
bool library_choose_file(const char* title, char* path, std::size_t size, const char* ext);
bool (*choose_file)(const char* title, char* path, std::size_t size, const char* ext) = library_choose_file;

void use_library_dialogs()
{
    run_dialog = library_run_dialog;
    choose_file = library_choose_file;
}
