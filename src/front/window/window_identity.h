#pragma once
// What the desktop knows the window by: its class (WM_CLASS "mo6box", which
// the desktop entry's StartupWMClass names, so a dock groups the window with
// its launcher) and its icon (_NET_WM_ICON, the 64 x 64 PNG of docs/). Allegro 4 sets neither on its own.

// Before allegro_init, which creates the X window with the class it was given.
void name_window_class();
// After each set_gfx_mode (the library keeps its window across scales; a
// mode of another kind may not): sets the icon on the window through a connection of our own, so that Allegro's event thread and
// its display are left alone. False, with nothing changed, when the window or
// the display cannot be reached.
bool set_window_icon();

// The window the window manager frames (Allegro draws into a child of it),
// 0 before the first set_gfx_mode; and the name of the library's display.
unsigned long toplevel_window();
const char* display_name();
