#include "app/key_recorder.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/options.h"
#include "app/session.h"
#include "frame/frame.h"
#include "frame/requests.h"
#include "app/host.h"
#include "app/output_file.h"
#include "app/frame_loop.h"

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
    std::string console;               // the debugger's keys not yet written
    long console_frame = 0;
    long looks = 0;                    // looks for Escape since the last key
    bool clock_noted = false;          // a tick line is written
    std::uint32_t clock_next = 0;      // the replay's clock in the next frame without a line
    bool clock_still = false;          // the last line said "still"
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

// The clock the frame `at` found. The replay moves its clock one tick a
// frame, or not at all after a "still" line: a line is written only where
// the run's clock went otherwise (a slow frame, a menu, a loaded snapshot).
void note_clock(long at, std::uint32_t tick)
{
    if (rec.clock_noted && tick == rec.clock_next) {
        rec.clock_next += rec.clock_still ? 0 : 1;
        return;
    }
    // Unpaced (warp) frames come many to a tick: the clock mostly stands still.
    rec.clock_still = !frames_paced();
    rec.clock_noted = true;
    rec.clock_next = tick + (rec.clock_still ? 0 : 1);
    if (std::fprintf(rec.file, "%ld tick %u%s\n", at, static_cast<unsigned>(tick), rec.clock_still ? " still" : "") < 0)
        rec.failed = true;
}

void write_line(long at, const char* verb, const std::string& rest)
{
    if (std::fprintf(rec.file, "%ld %s%s%s\n", at, verb, rest.empty() ? "" : " ", rest.c_str()) < 0)
        rec.failed = true;
}

void add_looks()
{
    if (rec.looks == 1)
        rec.console += "\\.";
    else if (rec.looks > 1)
        rec.console += "\\.{" + std::to_string(rec.looks) + "}";
    rec.looks = 0;
}

// The debugger's keys go out as one line once it has closed (no frame ends
// while it runs), or before any line that follows them.
void flush_console()
{
    add_looks();
    if (!rec.console.empty())
        write_line(rec.console_frame, "console", rec.console);
    rec.console.clear();
}

void start_console_text()
{
    if (rec.console.empty() && rec.looks == 0)
        rec.console_frame = rec.frame;
}

int recording_console_read_key()
{
    const int key = rec.original.console_read_key();
    start_console_text();
    add_looks();
    rec.console += console_key_text(key);
    return key;
}

bool recording_console_escape_pressed()
{
    const bool escape = rec.original.console_escape_pressed();
    start_console_text();
    if (escape) {
        add_looks();
        rec.console += "\\e";
    } else {
        ++rec.looks;
    }
    return escape;
}

bool recorded_key_down(std::uint8_t code) { return code != 0 && rec.down[code]; }
std::uint32_t recorded_changes() { return rec.changes; }

// Taken before the host's own frame end, which would drop a tap shorter
// than a frame.
void recording_end_frame()
{
    flush_console();
    note_clock(rec.frame, frame_tick);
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

// What the run started with, by a path that holds from any directory.
void write_start(const char* kind, const std::string& given, const char* flag)
{
    if (given.empty())
        return;
    char resolved[PATH_MAX];
    const std::string path = realpath(given.c_str(), resolved) ? resolved : given;
    if (path.find_first_of("\r\n") != std::string::npos)
        std::fprintf(rec.file, "# the %s's name holds a line end: replay with %s\n", kind, flag);
    else
        std::fprintf(rec.file, "start %s %s\n", kind, path.c_str());
}

void finish_recording()
{
    if (!rec.file)
        return;
    flush_console();
    // The clock the run ends with, which a snapshot written at exit holds.
    note_clock(rec.frame, tick_count.load(std::memory_order_relaxed));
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
    rec.file = open_output_directly(path);
    if (!rec.file)
        return false;
    rec.path = path;
    std::fprintf(rec.file, "# keys recorded by mo6box: replay with --keys\n");
    // Dialog lines name buttons by shortcut letters, which differ by language.
    std::fprintf(rec.file, "0 language %s\n", menus_in_english() ? "en" : "fr");
    write_start("tape", options.tape, "--tape");
    write_start("cart", options.cart, "--cart");
    write_start("state", options.load_state, "--load-state");
    rec.original = host;
    // The emulator's own keys go by the keys as recorded too, so that a
    // reset or a quick save fires in the frame the replay fires it in.
    host.key_down = recorded_key_down;
    host.key_held = recorded_key_down;
    host.input_changes = recorded_changes;
    host.end_frame = recording_end_frame;
    host.wait_key = recording_wait_key;
    host.console_read_key = recording_console_read_key;
    host.console_escape_pressed = recording_console_escape_pressed;
    add_exit_step(finish_recording);
    return true;
}

void record_dialog_keys(const std::string& keys)
{
    if (!rec.file)
        return;
    flush_console();
    write_line(rec.frame, "dialog", keys);
}

void record_chosen_file(const char* path)
{
    if (!rec.file)
        return;
    flush_console();
    // A name the script could not give back whole (a line end in it) is
    // written as a cancel rather than as another name.
    const std::string name = path && !std::strpbrk(path, "\r\n") ? path : "";
    write_line(rec.frame, "file", name);
}

std::string console_key_text(int key)
{
    const int c = key & 0xFF;
    switch (c) {
    case 13:
        return "\\n";
    case 27:
        return "\\e";
    case 9:
        return "\\t";
    case 8:
        return "\\b";
    case '\\':
        return "\\\\";
    default:
        break;
    }
    if (c > ' ' && c < 0x7F)
        return std::string(1, static_cast<char>(c));
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    return hex;
}
