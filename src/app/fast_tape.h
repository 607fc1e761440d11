#pragma once
// Fast tape loading: while the machine reads a tape its frames run back to
// back, and its own speed comes back once the tape has stood still for a few
// frames. Only the pacing changes: the machine runs the very same frames, so
// what it loads, and when in its own time, is the same either way.
#include <cstdint>

struct FastTapeState {
    bool enabled = true;          // the setting, --fast-tape, the options menu
    bool active = false;          // frames run back to back for the tape now
    std::uint32_t bits_seen = 0;  // tape_bits_read at the last frame end
    int quiet_frames = 0;         // frames the tape has stood still
    long first_frame = 0;         // where the stretch began
    double started_at = 0;        // and when, in host seconds
};
extern FastTapeState fast_tape;

// The tape counts as stopped once it has stood still this many frames of
// the machine's time: the gaps of a load (a block being copied, a name
// printed) are shorter, and the program loaded runs its first frames at
// its own speed but for these.
constexpr int fast_tape_quiet_frames = 5;

// After every frame the machine ran. A stretch begins only where frames
// wait for the tick (frame_pacing): unpaced runs, headless ones among them,
// are left as they are. Each stretch is said on the standard output as it
// begins and ends.
void fast_tape_end_frame();
// Ends a stretch at once (the speed or the setting changed).
void fast_tape_stop();
