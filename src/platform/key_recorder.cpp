#include "platform/key_recorder.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/session.h"
#include "platform/host.h"

namespace {

struct Recorder {
    std::FILE* file = nullptr;
    std::string path;
    long frame = 0;                    // frames ended so far: the script's numbering
    std::array<bool, 256> down{};      // the keys as the machine sees them
    std::uint32_t changes = 0;         // moves when down changed or the host's count moved
    std::uint32_t host_changes = 0;
    bool failed = false;
    Host original{};
};
Recorder rec;

// The host's keys now become what the machine sees from frame `at` on.
void latch(long at)
{
    const std::uint32_t host_changes = rec.original.input_changes();
    bool moved = host_changes != rec.host_changes;
    rec.host_changes = host_changes;
    for (int code = 1; code < 256; ++code) {
        const bool now = rec.original.key_down(static_cast<std::uint8_t>(code));
        if (now == rec.down[code])
            continue;
        rec.down[code] = now;
        moved = true;
        if (std::fprintf(rec.file, "%ld %s 0x%02X\n", at, now ? "press" : "release", code) < 0)
            rec.failed = true;
    }
    if (moved)
        ++rec.changes;
}

bool recorded_key_down(std::uint8_t code) { return code != 0 && rec.down[code]; }
std::uint32_t recorded_changes() { return rec.changes; }

// Taken before the host's own frame end, which would drop a tap shorter
// than a frame.
void recording_end_frame()
{
    latch(rec.frame + 1);
    rec.original.end_frame();
    ++rec.frame;
}

// The machine stands still until a menu key is let go: its release is seen
// at once, and a script sees it in the next frame's events, which the null
// host brings forward while it waits.
void recording_wait_key(std::uint8_t code)
{
    rec.original.wait_key(code);
    latch(rec.frame + 1);
}

void finish_recording()
{
    if (!rec.file)
        return;
    const bool closed = std::fclose(rec.file) == 0;
    rec.file = nullptr;
    if (!closed || rec.failed) {
        std::fprintf(stderr, "mo6box: cannot write %s\n", rec.path.c_str());
        report_output_failure();
    }
}

}  // namespace

bool start_key_recording(const char* path)
{
    rec.file = std::fopen(path, "w");
    if (!rec.file)
        return false;
    rec.path = path;
    std::fprintf(rec.file, "# keys recorded by mo6box: replay with --keys\n");
    rec.original = host;
    host.key_down = recorded_key_down;
    host.input_changes = recorded_changes;
    host.end_frame = recording_end_frame;
    host.wait_key = recording_wait_key;
    add_exit_step(finish_recording);
    return true;
}
