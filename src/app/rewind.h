#pragma once
// Rewind: the last 30 seconds kept as snapshots (without the tape's image),
// one every rewind_interval frames, in a ring that the frame loop steps
// back through while Alt + Backspace is held. About 146 KB a snapshot: 11 MB
// for the whole ring.
#include <cstddef>

constexpr int rewind_interval = 20;    // frames between two snapshots
constexpr int rewind_slots = 75;       // 30 s of frames
constexpr int rewind_step_ticks = 2;   // 0.4 s back every two ticks: ten times real time

// At each frame end: every rewind_interval frames the machine goes into
// the ring, over its oldest snapshot.
void rewind_record();
// Puts the machine back to the newest snapshot and drops it; false when
// the ring is empty.
bool rewind_step();
// Snapshots held, and the bytes they take.
int rewind_depth();
std::size_t rewind_memory();
// Empties the ring: a snapshot loaded from a file (load_snapshot) leaves
// the timeline the ring holds; a change of medium (media_changes) empties
// it at the next record or step.
void rewind_clear();
