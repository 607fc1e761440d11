#pragma once
// Scripted host keys: a plain key-state table by PC key code that tests
// drive directly and the --keys script presses and releases by frame
// number. It is the null host's whole keyboard, and the Allegro host counts
// its keys as down too. Also the null host's mouse event queue.
//
// Script lines (blank lines and '#' comments ignored):
//   FRAME press KEY...     FRAME release KEY...     FRAME tap KEY...
//   FRAME type TEXT        FRAME console TEXT
//   FRAME dialog TEXT      FRAME file [PATH]
//   FRAME tick T [still]   start tape|cart|state PATH
// FRAME is a frame number, or +N frames after the previous line. Events of
// frame N are in place when frame N starts (frames count from 0). KEY is a
// name (RETURN, ESC, F10, A, KP8, UP...) or a PC key code (0x48, 0xC8).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/host.h"

void null_key_press(std::uint8_t code);
void null_key_release(std::uint8_t code);
void null_keys_release_all();
// Either twin counts for 0x01..0x7F; 0x80..0xFF is the E0-prefixed key alone.
bool null_key_down(std::uint8_t code);
// Moves at every change of these keys and of the mouse queue.
std::uint32_t null_input_changes();

// The code of a key name of the script, or -1.
int key_code_by_name(const std::string& name);
// The first name of a code ("RETURN"), or "0xNN" for a code with none.
std::string key_name_of_code(std::uint8_t code);

// Reads a script; on a bad line fills error with "FILE:LINE: what" and
// keeps no event. Replaces any earlier script; frame counting restarts.
// Frame numbers are digits only and may not pass largest_frame. Only the
// whole lines of the first key_script_size_limit bytes are read: cut tells
// when the file held more.
constexpr std::size_t key_script_size_limit = std::size_t{1} << 20;
bool load_key_script(const char* path, std::string& error, bool& cut);
bool load_key_script(const char* path, std::string& error);
bool load_key_script_text(const std::string& text, const std::string& name, std::string& error);
// The script of --keys, if any: a bad one ends the program (status 2) with
// its message. Both hosts load it when they are chosen.
void load_key_script_option();
// Text typed into the machine (--type, --type-file) as the script's type
// does, with '\n' as Enter. It starts once the machine has read its keyboard
// in typing_wait_frames frames: a monitor still starting up would lose it.
// False (with what) on a character no key types.
constexpr int typing_wait_frames = 50;
bool set_typed_text(const std::string& text, std::string& what);
bool typing_pending();

// Called once per frame end: applies the events of the next frame.
void key_script_end_frame();
// The machine waits for a held menu key: the next scripted events come at
// once; with none left every key is released, so a run cannot hang.
void key_script_wait();
// Events not yet applied.
int key_script_pending();

// The 50 Hz clock of a recorded run ("tick" lines, kept by a headless run
// that is not in real time): the tick_count of the frame about to start,
// given the last one's: a line's tick for that frame, else one more, or the
// same after a "still" line. key_script_start_tick takes a line for frame
// 0, which applies once the start-up has set the clock.
std::uint32_t key_script_next_tick(std::uint32_t last);
bool key_script_start_tick(std::uint32_t& tick);

// The media and snapshot a recording started with ("start" lines): the
// --keys script fills in the flags the command line left out.
struct ScriptStart {
    std::string tape, cart, state;
};
const ScriptStart& key_script_start();

// What the menus of a headless run take before the script's presses: the
// keys of "dialog" lines (a shortcut letter, or 27 for Escape), in order,
// and the files of "file" lines for the file chooser (an empty name: the
// chooser cancels). A recording writes both, so that its menus replay.
bool dialog_take_queued_key(int& key);
bool chooser_take_queued_file(std::string& path);

// The null host's mouse: events are queued only while attached; attaching or
// detaching drops what is queued.
void null_mouse_attach(bool attached);
void null_mouse_event(int flags, int buttons);
bool null_poll_mouse(int& flags, int& buttons);

// The null host's gamepads: tests set what a pad reports; each change moves
// null_input_changes, as the real driver's polls do.
void null_gamepad_set(int pad, const GamepadState& state);
void null_gamepad(int pad, GamepadState& state);

// The null host's window: what the run asked of it. set_window fails while
// refuse_window is set, as a screen too small would.
struct NullWindow {
    std::string title;
    int scale = 0;
    bool fullscreen = false;
    bool refuse_window = false;
};
extern NullWindow null_window;
