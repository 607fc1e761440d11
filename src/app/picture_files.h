#pragma once
// The machine's picture out to files: PNG through the live palette.
#include "video/surfaces.h"

// Writes the 320 x 200 surface, or the 640 x 480 one for the wide kind, as
// a PNG through the live palette, border excluded; false when the file
// cannot be written (surfaces_png; the browser's own writer in its front end).
bool write_png(const char* path, ScreenKind kind = screen_kind);

// The exit step of --screenshot: the picture last shown (the debugger's text
// screen is not a picture), through the live palette.
void write_screenshot();
// The picture last shown as PNG (the screenshot key); false when the file
// cannot be written.
bool write_picture_png(const char* path);
// The exit step of --screen-checksum: "screen checksum XXXXXXXX" on standard
// output, over the palette indexes of the picture last shown.
void print_screen_checksum();
