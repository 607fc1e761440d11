#pragma once
// What the emulator's own keys do to the run: pause, warp (frames back to
// back, the options menu's "a donf..."), the options menu's two resets, and
// the window (full screen, whole scales, screenshots). The window's title
// tells the state: "mo6box", "mo6box - paused", "mo6box - as fast as
// possible", and for a few seconds what the last action did.
#include <string>

// The machine stands still: no frame runs, the picture stays, no sound.
extern bool paused;

void toggle_pause();
void toggle_warp();
// "Réinitialiser le MO6": PC from the reset vector of the monitor bank in
// use, nothing else.
void soft_reset();
// "RESET hard": machine_reset.
void hard_reset();
void toggle_fullscreen();
void scale_up();
void scale_down();
// The emulated screen as PNG into the screenshot directory, numbered.
void take_screenshot();

// $XDG_PICTURES_DIR (or ~/Pictures) + "/mo6box" when that pictures folder
// exists, else $XDG_DATA_HOME (or ~/.local/share) + "/mo6box/screenshots".
// Empty when neither can be named (no HOME).
std::string screenshot_directory();
// The next free name there: one past the highest mo6box-NNNN.png.
std::string next_screenshot_path(const std::string& directory);

// A line shown for about three seconds, on the picture (the window's
// present draws it; no screenshot or headless output holds it) and in the
// title.
void show_message(const std::string& text);
// What the picture shows now: the last message while it lasts, else
// "paused" while paused, else how far a tape that is being read has got
// ("fast loading: tape N / M bytes" while it is read fast);
// empty for nothing.
const std::string& picture_message();
// Sets the title from the state when it changed; called after every action
// and menu and at each frame end (the message runs out by the host's ticks).
void update_title();
// At each frame end: a message whose time is up leaves the title; a tape
// read since the last frame end updates its position line.
void title_end_frame();
// The title as it stands.
const std::string& window_title();
