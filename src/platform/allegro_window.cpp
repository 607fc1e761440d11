#include "platform/allegro_window.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/surfaces.h"

BITMAP* window_buffer = nullptr;
int window_width = 0, window_height = 0;
static int picture_scale = 2;
static std::string title = "mo6box";

// The 80 x 25 console in 8 x 16 cells.
constexpr int console_width = 640, console_height = 400;

// The window of a scale: large enough for the 640 x 480 screen and the
// console at scale 1.
static int window_width_of(int scale) { return scale * 384 < 672 ? 672 : scale * 384; }
static int window_height_of(int scale) { return scale * 256 < 496 ? 496 : scale * 256; }

bool window_fits(int scale)
{
    int w = 0, h = 0;
    // Without a desktop size to go by, any scale is tried.
    if (get_desktop_resolution(&w, &h) != 0 || w <= 0 || h <= 0)
        return true;
    return window_width_of(scale) <= w && window_height_of(scale) <= h;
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
        window_width = window_width_of(scale);
        window_height = window_height_of(scale);
    }
    if (set_gfx_mode(driver, window_width, window_height, 0, 0) != 0)
        return false;
    set_window_title(title.c_str());
    window_buffer = create_bitmap_ex(32, window_width, window_height);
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

// Converts an indexed surface through the live palette and scales it by
// whole pixels into the buffer, one row of the source at a time.
static void draw_indexed(const std::uint8_t* pixels, int w, int h, const ScreenPlacement& at)
{
    // The colour table is rebuilt from the live palette at every present (a
    // microsecond), so a palette change shows on every pixel at once.
    std::array<std::uint32_t, 256> lut;
    for (int i = 0; i < 256; ++i) {
        const PcColour c = pc_palette[i];
        lut[i] = makecol32(c.r * 255 / 63, c.g * 255 / 63, c.b * 255 / 63);
    }
    // The border: the four strips around the picture, in palette index 0.
    const int right = at.x + w * at.scale, bottom = at.y + h * at.scale;
    rectfill(window_buffer, 0, 0, window_width - 1, at.y - 1, lut[0]);
    rectfill(window_buffer, 0, bottom, window_width - 1, window_height - 1, lut[0]);
    rectfill(window_buffer, 0, at.y, at.x - 1, bottom - 1, lut[0]);
    rectfill(window_buffer, right, at.y, window_width - 1, bottom - 1, lut[0]);
    for (int y = 0; y < h; ++y) {
        auto* first = reinterpret_cast<std::uint32_t*>(window_buffer->line[at.y + y * at.scale]) + at.x;
        const std::uint8_t* src = pixels + y * w;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t colour = lut[src[x]];
            for (int k = 0; k < at.scale; ++k)
                first[x * at.scale + k] = colour;
        }
        for (int k = 1; k < at.scale; ++k) {
            auto* row = reinterpret_cast<std::uint32_t*>(window_buffer->line[at.y + y * at.scale + k]) + at.x;
            std::copy(first, first + w * at.scale, row);
        }
    }
}

void present_window()
{
    if (!window_buffer)
        return;
    const ScreenPlacement at = screen_placement();
    if (screen_kind == ScreenKind::Vga)
        draw_indexed(vga_surface.data(), vga_width, vga_height, at);
    else if (screen_kind == ScreenKind::Wide)
        draw_indexed(wide_surface.data(), wide_width, wide_height, at);
    else {
        clear_to_color(window_buffer, makecol32(0, 0, 0));
        draw_console(window_buffer, at.x, at.y, at.scale);
    }
    blit(window_buffer, screen, 0, 0, 0, 0, window_width, window_height);
}
