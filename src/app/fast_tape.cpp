#include "app/fast_tape.h"

#include <chrono>
#include <cstdio>

#include "app/frame_loop.h"
#include "app/run_control.h"
#include "app/session.h"
#include "devices/cassette.h"

FastTapeState fast_tape;

constexpr double machine_frames_per_second = 50;

static double host_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static void begin_stretch()
{
    fast_tape.active = true;
    fast_tape.first_frame = frames_run;
    fast_tape.started_at = host_seconds();
    std::printf("mo6box: fast tape loading from frame %ld\n", frames_run);
    std::fflush(stdout);
    update_title();
}

void fast_tape_stop()
{
    if (!fast_tape.active)
        return;
    fast_tape.active = false;
    fast_tape.quiet_frames = 0;
    const long frames = frames_run - fast_tape.first_frame;
    std::printf("mo6box: the machine's own speed again at frame %ld: %ld frames (%.2f s of its time) in %.2f s\n",
                frames_run, frames, frames / machine_frames_per_second,
                host_seconds() - fast_tape.started_at);
    std::fflush(stdout);
    // The next wait is for the next tick, not for those the stretch ran
    // through; the voice comes back with the next block (write_sound_block).
    resync_frame_pacing();
    update_title();
}

void fast_tape_end_frame()
{
    const bool moved = tape_bits_read != fast_tape.bits_seen;
    fast_tape.bits_seen = tape_bits_read;
    if (fast_tape.active) {
        fast_tape.quiet_frames = moved ? 0 : fast_tape.quiet_frames + 1;
        if (fast_tape.quiet_frames >= fast_tape_quiet_frames || !fast_tape.enabled || !frame_pacing)
            fast_tape_stop();
    } else if (moved && fast_tape.enabled && frame_pacing) {
        begin_stretch();
    }
}
