#include "front/window/allegro_window.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "app/run_control.h"
#include "video/surfaces.h"
#include "video/render.h"
#include "front/window/window_drops.h"
#include "front/window/window_identity.h"

BITMAP* window_buffer = nullptr;
WindowCounts window_counts{};
int window_width = 0, window_height = 0;
static int picture_scale = 2;
static bool fullscreen_shown = false;
static std::string title = "mo6box";

static void on_switch_in();

// The 80 x 25 console in 8 x 16 cells.
constexpr int console_width = 640, console_height = 400;

// The window of a scale: the 320 x 200 picture at that scale with its
// border, 32 x 28 picture pixels on each side. The 640 x 480 screen and
// the console need more than that at scale 1 only: while one of them shows
// the window is the smallest that holds it.
constexpr int picture_window_width = 384, picture_window_height = 256;
constexpr int wide_window_width = 672, wide_window_height = 496;
static int window_width_of(int scale, ScreenKind kind)
{
    const int w = scale * picture_window_width;
    return kind != ScreenKind::Vga && w < wide_window_width ? wide_window_width : w;
}
static int window_height_of(int scale, ScreenKind kind)
{
    const int h = scale * picture_window_height;
    return kind != ScreenKind::Vga && h < wide_window_height ? wide_window_height : h;
}

bool window_fits(int scale)
{
    int w = 0, h = 0;
    // Without a desktop size to go by, any scale is tried.
    if (get_desktop_resolution(&w, &h) != 0 || w <= 0 || h <= 0)
        return true;
    return window_width_of(scale, screen_kind) <= w && window_height_of(scale, screen_kind) <= h;
}

bool window_holds(ScreenKind kind)
{
    return !window_buffer || fullscreen_shown ||
           (window_width == window_width_of(picture_scale, kind) && window_height == window_height_of(picture_scale, kind));
}

bool open_window(int scale, bool fullscreen)
{
    set_color_depth(32);
    int driver = GFX_AUTODETECT_WINDOWED;
    if (fullscreen) {
        // The whole screen at its own size; the picture at the largest whole
        // scale that fits, the border colour all around.
        if (get_desktop_resolution(&window_width, &window_height) != 0 || window_width < 672 ||
            window_height < 496)
            return false;
        picture_scale = std::max(1, std::min(window_width / vga_width, window_height / vga_height));
        driver = GFX_AUTODETECT_FULLSCREEN;
    } else {
        picture_scale = scale;
        window_width = window_width_of(scale, screen_kind);
        window_height = window_height_of(scale, screen_kind);
    }
    fullscreen_shown = fullscreen;
    if (set_gfx_mode(driver, window_width, window_height, 0, 0) != 0)
        return false;
    set_window_title(title.c_str());
    set_window_icon();
    accept_drops();
    window_buffer = create_bitmap_ex(32, window_width, window_height);
    redraw_window();
    // Getting the focus back redraws the whole window at the next present.
    set_display_switch_callback(SWITCH_IN, on_switch_in);
    return window_buffer != nullptr;
}

void set_title_text(const char* text)
{
    title = text;
    if (window_buffer)
        set_window_title(title.c_str());
}

void close_window()
{
    if (window_buffer)
        destroy_bitmap(window_buffer);
    window_buffer = nullptr;
    redraw_window();
}

// The largest whole scale that still leaves a border of at least
// min_border pixels on every side (the monitor's border, in its colour).
constexpr int min_border = 16;

static int fit_scale(int w, int h)
{
    const int s = std::min((window_width - 2 * min_border) / w, (window_height - 2 * min_border) / h);
    return s < 1 ? 1 : s;
}

ScreenPlacement screen_placement()
{
    int w = vga_width, h = vga_height, s = picture_scale;
    if (screen_kind == ScreenKind::Wide) {
        w = wide_width;
        h = wide_height;
        s = fit_scale(w, h);
    } else if (screen_kind == ScreenKind::Text) {
        w = console_width;
        h = console_height;
        s = fit_scale(w, h);
    }
    return {(window_width - w * s) / 2, (window_height - h * s) / 2, s};
}

// What the window shows, so that a present converts and blits only what
// changed: the indexed picture as last converted, the colours it went
// through, where it sits and the border around it. `valid` false makes the
// next present draw everything, border included.
struct ShownPicture {
    bool valid;
    ScreenKind kind;
    ScreenPlacement at;
    std::array<std::uint32_t, 256> colours;
    std::vector<std::uint8_t> pixels;
    std::string message;  // drawn over the picture's bottom rows
};
static ShownPicture shown{};

// Set by the library's thread when the window gets the focus back.
static std::atomic<bool> switched_in{false};
static void on_switch_in() { switched_in = true; }

void redraw_window() { shown.valid = false; }

// One row of the picture through the colour table into the Scale lines of
// the target from `line` on, at column x, each pixel Scale wide, in one pass.
template <int Scale>
static void convert_row(const std::uint8_t* src, int w, const std::array<std::uint32_t, 256>& lut, BITMAP* target,
                        int line, int x)
{
    std::array<std::uint32_t*, Scale> out;
    for (int r = 0; r < Scale; ++r)
        out[r] = reinterpret_cast<std::uint32_t*>(target->line[line + r]) + x;
    for (int i = 0; i < w; ++i) {
        const std::uint32_t colour = lut[src[i]];
        if constexpr (Scale % 2 == 0) {
            // Two window pixels per store.
            const std::uint64_t twice = colour * 0x100000001ull;
            for (int r = 0; r < Scale; ++r)
                for (int k = 0; k < Scale; k += 2)
                    std::memcpy(out[r] + Scale * i + k, &twice, sizeof twice);
        } else {
            for (int r = 0; r < Scale; ++r)
                for (int k = 0; k < Scale; ++k)
                    out[r][Scale * i + k] = colour;
        }
    }
}

using RowConverter = void (*)(const std::uint8_t*, int, const std::array<std::uint32_t, 256>&, BITMAP*, int, int);
static constexpr std::array<RowConverter, 9> row_converters = {
    convert_row<1>, convert_row<1>, convert_row<2>, convert_row<3>, convert_row<4>,
    convert_row<5>, convert_row<6>, convert_row<7>, convert_row<8>,
};

// The X11 drivers' screen is a 32-bit bitmap in the program's memory that
// the library copies to the window when told which rectangle changed: the
// picture is converted straight into it and that rectangle passed on, which
// spares a copy of every changed row through window_buffer. The function
// is the library's own (the one its drawing primitives end with); its
// headers do not declare it.
extern "C" void _xwin_update_screen(int x, int y, int w, int h);

// The library's X state, of which only its first member, the connection, is
// used here; its lock, which every call of the library on the connection
// holds.
extern "C" struct {
    Display* display;
} _xwin;
extern "C" void _xwin_lock();
extern "C" void _xwin_unlock();

// The requests of a present go out at once, without a round trip: the
// library's own flush (an XSync) comes only with its background call, up to
// a frame later (allegro_background.cpp).
static void send_present()
{
    _xwin_lock();
    if (_xwin.display)
        XFlush(_xwin.display);
    _xwin_unlock();
}

static bool screen_is_direct()
{
    return gfx_driver && (gfx_driver->id == GFX_XWINDOWS || gfx_driver->id == GFX_XWINDOWS_FULLSCREEN) &&
           bitmap_color_depth(screen) == 32 && is_linear_bitmap(screen);
}

// Whether a row holds a pixel of a colour that changed.
static bool uses_changed(const std::uint8_t* row, int w, const std::array<bool, 256>& changed)
{
    for (int x = 0; x < w; ++x)
        if (changed[row[x]])
            return true;
    return false;
}

// The four strips around the picture, in palette index 0.
static void fill_border(BITMAP* target, const ScreenPlacement& at, int w, int h, std::uint32_t colour)
{
    const int right = at.x + w * at.scale, bottom = at.y + h * at.scale;
    rectfill(target, 0, 0, window_width - 1, at.y - 1, colour);
    rectfill(target, 0, bottom, window_width - 1, window_height - 1, colour);
    rectfill(target, 0, at.y, at.x - 1, bottom - 1, colour);
    rectfill(target, right, at.y, window_width - 1, bottom - 1, colour);
}

// The message line: 8-pixel glyphs on a black box over the picture's
// bottom rows, in picture pixels, scaled with the picture. Drawn in the
// window only: the surfaces (and so screenshots) never hold it.
constexpr int message_rows = 12, message_margin = 4;

// What fits on one line of a picture w pixels wide: the first word, then as
// much of the end as fits (a file's name is at the end of its path).
static std::string message_fitted(const std::string& text, int w)
{
    const std::size_t room = static_cast<std::size_t>((w - 2 * message_margin - 4) / 8);
    std::string shown;
    for (char c : text)
        shown += c >= 0x20 && c < 0x7F ? c : '?';
    if (shown.size() <= room)
        return shown;
    const std::size_t space = shown.find(' ');
    const std::string head = space != std::string::npos && space + 8 < room ? shown.substr(0, space + 1) : "";
    return head + "..." + shown.substr(shown.size() - (room - head.size() - 3));
}

static void draw_message(BITMAP* target, const std::string& text, int w, int h, const ScreenPlacement& at)
{
    const std::string line = message_fitted(text, w);
    const int box_w = static_cast<int>(line.size()) * 8 + 4;
    static BITMAP* box = nullptr;
    if (!box)
        box = create_bitmap_ex(32, vga_width, message_rows);
    if (!box || box_w > box->w)
        return;
    clear_to_color(box, makecol32(0, 0, 0));
    textout_ex(box, font, line.c_str(), 2, 2, makecol32(255, 255, 255), -1);
    stretch_blit(box, target, 0, 0, box_w, message_rows, at.x + message_margin * at.scale,
                 at.y + (h - message_margin - message_rows) * at.scale, box_w * at.scale, message_rows * at.scale);
}

// Presents an indexed surface: the rows whose pixels changed, and those
// showing a colour whose value changed, are converted again and blitted as
// one band; the border is filled and the whole window blitted only when the
// border colour, the screen or the window changed. A picture with nothing
// changed costs one comparison of its rows.
static void present_indexed(const std::uint8_t* pixels, int w, int h, const ScreenPlacement& at)
{
    std::array<std::uint32_t, 256> lut;
    for (int i = 0; i < 256; ++i) {
        const PcColour c = pc_palette[i];
        lut[i] = makecol32(c.r * 255 / 63, c.g * 255 / 63, c.b * 255 / 63);
    }
    const bool whole = !shown.valid || shown.kind != screen_kind || shown.at.x != at.x || shown.at.y != at.y ||
                       shown.at.scale != at.scale;
    const std::size_t size = static_cast<std::size_t>(w) * h;
    if (whole && shown.pixels.size() != size)
        shown.pixels.assign(size, 0);
    std::array<bool, 256> changed{};
    bool colours_changed = false;
    for (int i = 1; i < 256; ++i) {
        changed[i] = lut[i] != shown.colours[i];
        colours_changed |= changed[i];
    }
    const bool border = whole || lut[0] != shown.colours[0];

    const RowConverter convert = row_converters[std::clamp(at.scale, 1, 8)];
    const bool direct = screen_is_direct();
    BITMAP* target = direct ? screen : window_buffer;
    if (direct)
        acquire_bitmap(screen);
    // While a message shows, and once more when it goes, the rows under it
    // are converted again and the line drawn over them.
    const std::string& message = picture_message();
    const int message_top = message.empty() && shown.message.empty() ? h : h - message_margin - message_rows;
    int top = h, bottom = -1, rows = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = pixels + y * w;
        std::uint8_t* kept = shown.pixels.data() + y * w;
        const bool moved = whole || std::memcmp(src, kept, static_cast<std::size_t>(w)) != 0;
        if (!moved && !(colours_changed && uses_changed(kept, w, changed)) && y < message_top)
            continue;
        if (moved)
            std::memcpy(kept, src, static_cast<std::size_t>(w));
        convert(kept, w, lut, target, at.y + y * at.scale, at.x);
        top = std::min(top, y);
        bottom = y;
        ++rows;
    }
    if (!message.empty())
        draw_message(target, message, w, h, at);
    shown.message = message;
    shown.valid = true;
    shown.kind = screen_kind;
    shown.at = at;
    shown.colours = lut;

    ++window_counts.presents;
    window_counts.rows_converted += rows;
    if (direct)
        release_bitmap(screen);
    const int band_y = at.y + top * at.scale, band_h = (bottom - top + 1) * at.scale;
    if (border) {
        fill_border(target, at, w, h, lut[0]);
        if (direct) {
            _xwin_update_screen(at.x, at.y, w * at.scale, h * at.scale);
            send_present();
        } else
            blit(window_buffer, screen, 0, 0, 0, 0, window_width, window_height);
        ++window_counts.border_fills;
        ++window_counts.blits;
    } else if (bottom >= 0) {
        if (direct) {
            _xwin_update_screen(at.x, band_y, w * at.scale, band_h);
            send_present();
        } else
            blit(window_buffer, screen, at.x, band_y, at.x, band_y, w * at.scale, band_h);
        ++window_counts.blits;
    }
}

void present_window()
{
    if (!window_buffer)
        return;
    if (switched_in.exchange(false))
        shown.valid = false;
    const ScreenPlacement at = screen_placement();
    if (screen_kind == ScreenKind::Vga)
        present_indexed(picture_pixels(ScreenKind::Vga), vga_width, vga_height, at);
    else if (screen_kind == ScreenKind::Wide)
        present_indexed(picture_pixels(ScreenKind::Wide), wide_width, wide_height, at);
    else {
        clear_to_color(window_buffer, makecol32(0, 0, 0));
        draw_console(window_buffer, at.x, at.y, at.scale);
        blit(window_buffer, screen, 0, 0, 0, 0, window_width, window_height);
        shown.valid = false;
    }
}
