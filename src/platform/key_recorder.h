#pragma once
// --record-keys: the keys pressed in the window written as a --keys script
// that, replayed headless from the same start, gives the same frames. While
// recording, the machine sees the host keys as they stood at each frame end
// (a key pressed mid-frame counts from the next frame on), since a script
// moves keys only between frames; the file gets one line per change,
// "FRAME press 0xCC" or "FRAME release 0xCC" by PC key code, menu keys
// included. What is typed inside a menu or the debugger is the dialog's,
// not the machine's, and is not recorded.

// Wraps the host's keyboard with the recorder; false (errno set) when the
// file cannot be made. The file is complete when the run ends.
bool start_key_recording(const char* path);
