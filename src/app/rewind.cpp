#include "app/rewind.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/run_control.h"
#include "app/snapshot.h"
#include "devices/cassette.h"

namespace {

struct RewindRing {
    std::array<std::vector<std::uint8_t>, rewind_slots> slots;
    int newest = -1;   // slot of the newest snapshot
    int depth = 0;     // snapshots held
    int frames = 0;    // frames since the last one
    int steps = 0;     // taken back since the machine last ran
    std::uint32_t media = 0;  // media_changes when the ring was started
};
RewindRing ring;

// Stepping back across a change of medium would bring back a machine that
// ran another tape or cartridge, with the new one still in.
void forget_other_media()
{
    if (ring.media == media_changes)
        return;
    rewind_clear();
}

}  // namespace

void rewind_record()
{
    ring.steps = 0;
    forget_other_media();
    if (++ring.frames < rewind_interval)
        return;
    ring.frames = 0;
    ring.newest = (ring.newest + 1) % rewind_slots;
    // The slot's vector keeps its capacity: no allocation after the first lap.
    std::vector<std::uint8_t>& slot = ring.slots[ring.newest];
    capture_snapshot(slot, false, false);
    if (slot.capacity() > slot.size() + slot.size() / 8)
        slot.shrink_to_fit();
    if (ring.depth < rewind_slots)
        ++ring.depth;
}

bool rewind_step()
{
    forget_other_media();
    if (ring.depth == 0) {
        show_message("oldest point reached");
        return false;
    }
    std::string error;
    const bool restored = restore_snapshot(ring.slots[ring.newest], error, false);
    ring.newest = (ring.newest + rewind_slots - 1) % rewind_slots;
    --ring.depth;
    ring.frames = 0;
    ++ring.steps;
    const int tenths = ring.steps * rewind_interval / 5;
    show_message(restored ? "rewinding: " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s back"
                          : "cannot rewind: " + error);
    return restored;
}

int rewind_depth() { return ring.depth; }

std::size_t rewind_memory()
{
    std::size_t bytes = 0;
    for (const auto& slot : ring.slots)
        bytes += slot.capacity();
    return bytes;
}

void rewind_clear()
{
    ring.newest = -1;
    ring.depth = 0;
    ring.frames = 0;
    ring.media = media_changes;
}
