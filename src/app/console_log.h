#pragma once
// --console-log: the debugger's screens as text, so that a scripted run of
// the debugger can be read afterwards. Each time the console waits for a
// key, the screen it shows (if it changed since the last one written) goes
// to the file as 25 lines of UTF-8, blanks at line ends cut.
#include <string>

// The 80 x 25 console as 25 lines of UTF-8 text, each ended by '\n'.
std::string console_screen_text();

// Called before every console key read.
void log_console_screen();
