#pragma once
// The browser's host: the page's script drives it. Keys come from
// KeyboardEvent.code through the page's table of PC set-1 codes, frames are
// run by the page (requestAnimationFrame at 50 Hz, or a test's exact count),
// the picture is handed over as RGBA pixels for a canvas, and each frame's
// mixed sound block is queued for Web Audio. The clock is the frame count:
// one tick per frame, as in a headless run, so the emulated time is exact
// whatever the display's refresh rate.
#include <array>
#include <cstdint>

void use_web_host();

// What the page reads after a batch of frames: the picture converted
// through the live palette (320 x 200 or 640 x 480 RGBA), and the border.
struct WebPicture {
    std::array<std::uint8_t, 640 * 480 * 4> rgba;
    int width = 320, height = 200;
    std::uint32_t border_rgb = 0;
    bool changed = true;  // presented since the page last converted it
    bool fresh = true;    // the last conversion found a new picture
};
extern WebPicture web_picture;
// Converts the picture when a frame presented it and its pixels, palette or
// screen changed since the last conversion (an unchanged frame costs one
// comparison); fresh tells which.
void convert_web_picture();

// The mixer's 200-sample blocks at 10 kHz, before any resampling, queued
// for the page in the order the frames made them; the oldest are dropped
// when the page does not read them.
constexpr int web_sound_queue_blocks = 64;
struct WebSound {
    std::array<std::uint8_t, web_sound_queue_blocks * 200> blocks;
    int queued = 0;
    int first = 0;  // the oldest queued block
    int last_write_block = -1;
    const std::uint8_t* loop = nullptr;  // the mixer's 8-block loop
};
extern WebSound web_sound;

// Keys by PC code, with a tap latched for one frame: a press and release
// that both come between two frames still shows to the machine.
void web_key(std::uint8_t code, bool down);
void web_release_all_keys();
