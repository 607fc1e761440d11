#include "front/web/web_host.h"

#include <emscripten.h>

#include <cstring>

#include "app/machine_hooks.h"
#include "app/picture_files.h"
#include "frame/frame.h"
#include "devices/sound.h"
#include "app/console.h"
#include "app/host.h"
#include "app/key_script.h"
#include "video/surfaces.h"
#include "video/render.h"
#include "front/web/web_debugger.h"

WebPicture web_picture{};
WebSound web_sound{};

// A key let go before any frame ran since it went down waits for the next
// frame's end: the machine scans its keyboard only while frames run.
static std::array<bool, 256> release_waiting{};
static std::array<bool, 256> pressed_this_frame{};

void web_key(std::uint8_t code, bool down)
{
    if (code == 0)
        return;
    if (down) {
        release_waiting[code] = false;
        pressed_this_frame[code] = true;
        null_key_press(code);
    } else if (pressed_this_frame[code]) {
        release_waiting[code] = true;
    } else {
        null_key_release(code);
    }
}

void web_release_all_keys()
{
    release_waiting.fill(false);
    pressed_this_frame.fill(false);
    null_keys_release_all();
}

static void release_waiting_keys()
{
    for (int code = 0; code < 256; ++code) {
        if (release_waiting[code])
            null_key_release(static_cast<std::uint8_t>(code));
        release_waiting[code] = false;
    }
    pressed_this_frame.fill(false);
}

static std::uint8_t to_8bit(std::uint8_t level) { return static_cast<std::uint8_t>(level * 255 / 63); }

// What the last conversion was made from.
static std::array<std::uint8_t, wide_width * wide_height> converted_pixels;
static std::uint32_t converted_palette = 0;
static ScreenKind converted_kind = ScreenKind::Text;

void convert_web_picture()
{
    const bool wide = screen_kind == ScreenKind::Wide;
    const int w = wide ? wide_width : vga_width, h = wide ? wide_height : vga_height;
    const std::uint8_t* pixels = picture_pixels(wide ? ScreenKind::Wide : ScreenKind::Vga);
    const std::size_t count = static_cast<std::size_t>(w) * h;
    web_picture.changed = false;
    web_picture.fresh = converted_kind != screen_kind || converted_palette != pc_palette_writes ||
                        std::memcmp(converted_pixels.data(), pixels, count) != 0;
    if (!web_picture.fresh)
        return;
    converted_kind = screen_kind;
    converted_palette = pc_palette_writes;
    std::memcpy(converted_pixels.data(), pixels, count);
    std::array<std::uint32_t, 256> lut;
    for (int i = 0; i < 256; ++i) {
        const PcColour c = pc_palette[i];
        // Little-endian RGBA as ImageData lays it out.
        lut[i] = to_8bit(c.r) | to_8bit(c.g) << 8 | to_8bit(c.b) << 16 | 0xFF000000u;
    }
    std::uint8_t* out = web_picture.rgba.data();
    for (int i = 0; i < w * h; ++i) {
        const std::uint32_t v = lut[pixels[i]];
        out[4 * i] = static_cast<std::uint8_t>(v);
        out[4 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        out[4 * i + 2] = static_cast<std::uint8_t>(v >> 16);
        out[4 * i + 3] = 0xFF;
    }
    web_picture.width = w;
    web_picture.height = h;
    web_picture.border_rgb = lut[0] & 0xFFFFFF;
}

static bool web_init() { return true; }
static void web_close() {}
static void web_wait_start_key(const std::string&) {}
static void web_set_screen(ScreenKind kind)
{
    screen_kind = kind;
    web_picture.changed = true;
}
static void web_present() { web_picture.changed = true; }

static void web_set_title(const char* title)
{
    EM_ASM({ if (Module.onTitle) Module.onTitle(UTF8ToString($0)); }, title);
}

// Full screen needs the user's gesture, which the page's own key and button
// handlers have; the emulator's action only tells the page.
static bool web_set_window(int scale, bool fullscreen)
{
    EM_ASM({ if (Module.onWindow) Module.onWindow($0, $1); }, scale, fullscreen);
    return true;
}

static void web_start_timer() {}

// Keeps the mixer's newest block for the page, once per block made.
static void queue_sound_block()
{
    if (!web_sound.loop || sound.write_block == web_sound.last_write_block)
        return;
    web_sound.last_write_block = sound.write_block;
    if (web_sound.queued == web_sound_queue_blocks) {
        web_sound.first = (web_sound.first + 1) % web_sound_queue_blocks;
        --web_sound.queued;
    }
    const int slot = (web_sound.first + web_sound.queued) % web_sound_queue_blocks;
    const std::uint8_t* block = web_sound.loop + sound.write_block * block_samples;
    std::copy(block, block + block_samples, web_sound.blocks.begin() + slot * block_samples);
    ++web_sound.queued;
}

static void web_end_frame()
{
    queue_sound_block();
    release_waiting_keys();
    key_script_end_frame();
    timer_tick();
}

static void web_rest(unsigned) {}
static void web_keyboard() {}
// A menu key held while the machine stands still: the page's release comes
// only once this returns, so the key counts as let go now.
static void web_wait_key(std::uint8_t code)
{
    release_waiting[code] = false;
    null_key_release(code);
    if (code < 0x80)
        null_key_release(static_cast<std::uint8_t>(code | 0x80));
}
static void web_set_leds(int) {}

static bool web_start_sound(std::uint8_t* samples, int, int)
{
    web_sound.loop = samples;
    web_sound.last_write_block = -1;
    return true;
}
static void web_sound_position(int) {}
// The page plays the queued blocks through the output level itself.
static void web_sound_changed(int, int) {}

// The debugger's console keys: the panel's, replayed (web_debugger).
static int web_console_read_key()
{
    int key;
    web_debugger_take_key(key);
    return key;
}
static bool web_console_escape_pressed() { return web_debugger_escape_polled(); }

void use_web_host()
{
    connect_machine_hooks();
    host = Host{
        .headless = false,
        .init = web_init,
        .close = web_close,
        .wait_start_key = web_wait_start_key,
        .set_screen = web_set_screen,
        .present = web_present,
        .set_title = web_set_title,
        .set_window = web_set_window,
        .start_timer = web_start_timer,
        .end_frame = web_end_frame,
        .rest = web_rest,
        .install_keyboard = web_keyboard,
        .remove_keyboard = web_keyboard,
        .key_down = null_key_down,
        .key_held = null_key_down,
        .input_changes = null_input_changes,
        .wait_key = web_wait_key,
        .set_leds = web_set_leds,
        .mouse_attach = null_mouse_attach,
        .poll_mouse = null_poll_mouse,
        .gamepad = null_gamepad,
        .start_sound = web_start_sound,
        .sound_position = web_sound_position,
        .sound_changed = web_sound_changed,
        .console_read_key = web_console_read_key,
        .console_escape_pressed = web_console_escape_pressed,
        .quit_requested = [] { return false; },
    };
}

// Screenshots come from the canvas, which shows the same converted picture:
// the page offers it as a download under the file's own name.
bool write_png(const char* path, ScreenKind)
{
    const char* slash = std::strrchr(path, '/');
    EM_ASM({ if (Module.onScreenshot) Module.onScreenshot(UTF8ToString($0)); }, slash ? slash + 1 : path);
    return true;
}
