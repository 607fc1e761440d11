#pragma once
// --record-keys: the keys pressed in the window written as a --keys script
// that, replayed headless from the same start, gives the same frames. While
// recording, the machine sees the host keys as they stood at each frame end
// (a key pressed mid-frame counts from the next frame on), since a script
// moves keys only between frames; the file gets one line per change,
// "FRAME press 0xCC" or "FRAME release 0xCC" by PC key code, menu keys
// included. What the menus did goes in lines of its own, numbered with the
// frame they opened at and taken by the headless menus of the replay, never
// by the machine: "dialog" lines (what each dialog chose), "file" lines (the
// file chooser's choice, nothing when cancelled) and "console" lines (the
// keys the debugger read, and its runs' looks for Escape).
#include <string>

// Wraps the host's keyboard with the recorder; false (errno set) when the
// file cannot be made. The file is complete when the run ends.
bool start_key_recording(const char* path);

// A window dialog closed: the keys of its "dialog" line (dialog_replay_keys).
// Nothing while not recording.
void record_dialog_keys(const std::string& keys);
// The window's file chooser closed with path, or cancelled (nullptr).
void record_chosen_file(const char* path);

// A key the debugger read, as console text: "\e", "\n", "\x01", "a"...
std::string console_key_text(int key);
