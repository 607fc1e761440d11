#pragma once
// The debugger console of F10 in a panel of the page. The console waits for
// keys in loops the page cannot feed while they run, so each key the user
// types replays the whole session from the machine as it was at entry: the
// keys typed so far are queued, the console runs until it asks for one key
// more, and the screen it shows then is the panel's. A session that the
// keys themselves close stands, with its changes to the machine. A pass
// starts from a snapshot of the machine and a copy of the debugger's own
// state taken when the session began.
#include <cstdint>

// The debugger handler of the frame loop's requests.
void web_debugger_enter();
// Points that stop the machine open the panel at the end of their frame.
void web_debugger_install();
// A key typed in the panel (ASCII: Enter 13, Escape 27, Backspace 8).
// False once the session is over and the machine runs again.
bool web_debugger_key(int ascii);
bool web_debugger_open();
// The 80 x 25 cells the panel shows, character and attribute each.
const std::uint8_t* web_debugger_cells();
// The web host's console key and Escape poll while a pass runs.
bool web_debugger_take_key(int& key);
bool web_debugger_escape_polled();
