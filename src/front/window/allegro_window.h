#pragma once
// The Allegro host's window: one size for every screen of a scale (but
// scale 1, where the 640 x 480 screen and the console need more room than
// the picture), each screen drawn at an integer scale, centred, with the
// border colour (palette index 0) around it. Only platform/ and ui/ include this header.
#include <allegro.h>

#include <cstdint>

#include "video/surfaces.h"

extern BITMAP* window_buffer;  // 32 bpp, the window's size
extern int window_width, window_height;

// Windowed: the window of that scale. Full screen: the desktop's size, the
// 320 x 200 picture at the largest whole scale that fits.
bool open_window(int scale, bool fullscreen);
void close_window();
// Whether the window of that scale, for the screen shown now, fits on the
// desktop.
bool window_fits(int scale);
// Whether the open window has the size for that screen (true with no
// window and in full screen): at scale 1 the 640 x 480 screen and the
// console need a larger one than the picture.
bool window_holds(ScreenKind kind);
// The title, kept across new windows.
void set_title_text(const char* text);
// Presents the current screen: only what changed since the last present
// (see allegro_window.cpp).
void present_window();
// The next present draws the whole window, border included, whatever it
// showed: for whatever drew over the window behind the present's back (a
// new window size or mode, the file chooser).
void redraw_window();

// What the presents did, for the window tests.
struct WindowCounts {
    std::uint64_t presents;        // presents of the 320 x 200 or 640 x 480 screen
    std::uint64_t blits;           // of them, those that blitted anything
    std::uint64_t border_fills;    // of them, those that filled the border (and blitted all)
    std::uint64_t rows_converted;  // picture rows converted, over all presents
};
extern WindowCounts window_counts;

// Where and how large the current screen is drawn in the window, for
// pointer scaling in the dialogs.
struct ScreenPlacement {
    int x, y, scale;
};
ScreenPlacement screen_placement();

// Draws the 80 x 25 console cells (8 x 16 pixels each) at (x, y), scaled.
void draw_console(BITMAP* target, int x, int y, int scale);

// The Allegro host's console keys (allegro_console.cpp).
int allegro_console_read_key();
bool allegro_console_escape_pressed();
