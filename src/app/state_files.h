#pragma once
// Snapshots on disk as the user meets them: --load-state at start,
// --save-state at exit, and the quick save and quick load keys (F7, F8),
// which keep one snapshot per medium in the user's state directory.
#include <ctime>
#include <string>

#include "app/thumbnail.h"

// After the start-up reset: the --load-state snapshot, then --tape and
// --cart checked against it (the snapshot's own medium is accepted, another
// one refused; a medium the snapshot lacks goes in). Registers the
// --save-state exit step. A refused file ends the run with status 2.
void start_state_files();

// Slots 1 to 9 per medium, chosen with Alt+1 .. Alt+9: F7 and F8 save and
// load the slot chosen (1 at start).
constexpr int quick_slots = 9;
extern int quick_slot;
void choose_quick_slot(int slot);

// $XDG_STATE_HOME/mo6box (else ~/.local/state/mo6box), then the identity of
// the medium in use (app/medium_identity.h), "-N" for slot N from 2 on
// (slot 1 is the file a quick save has always had), and ".m6s".
std::string quick_state_path();
std::string quick_state_path(int slot);

// What a slot holds, for the list of slots: the file F8 would load from it
// (slot 1's may be the file of an older mo6box, named after the medium's
// base name alone, when the slot's own is missing), whether it is there,
// when it was saved and its picture; problem says why a file there cannot
// be shown (it may still be loaded and refused).
struct SlotSummary {
    std::string path;
    bool saved = false;
    bool former_name = false;
    std::time_t saved_at = 0;
    Thumbnail thumbnail;
    std::string problem;
};
SlotSummary quick_slot_summary(int slot);

// The quick keys' actions; the outcome shows in the window's title.
void quick_save();
void quick_load();
// F8 on slot N, which becomes the slot chosen.
void quick_load_slot(int slot);
// Puts the machine back as it was before the last quick load, once.
void undo_quick_load();
