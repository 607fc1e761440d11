#pragma once
// The debugger around the running machine: the flags that set it up
// (--symbols, --break, --break-action, --trace, --trace-frames,
// --debug-traps, --watch), what a stop does in the window and in a headless
// run, the points kept between runs, and the medium watched on disk.
//
// Points are kept by the medium: $XDG_STATE_HOME/mo6box/breakpoints/NAME,
// NAME the cartridge's base name (else the tape's) cut as a medium's
// identity cuts it (medium_identity.h); a run with neither keeps none. The file holds one line a point, as
// typed, names and all. The next start with that medium sets them again, a
// name at its new address; a line whose name has gone is left out with a
// warning. The name, not the content, is the key: every assembly of the
// program changes its content, and the points are for the next one.
#include <string>

// After the media are in, before the first frame. A bad --symbols file or
// --break line ends the run with status 2, an unwritable --trace with 1.
void start_debugging();

// Called after every frame: a changed medium is inserted again (--watch).
void debugger_frame_end();

// The file of the points kept for the medium in use.
std::string kept_points_path();
// The points' lines read back; false when there is no such file.
bool read_kept_points(const std::string& path, std::string& text);
