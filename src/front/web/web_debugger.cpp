#include "front/web/web_debugger.h"

#include <array>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/snapshot.h"
#include "cpu/cpu_state.h"
#include "debugger/breakpoints.h"
#include "debugger/console.h"
#include "app/console.h"
#include "debugger/disassembler.h"
#include "frame/frame.h"
#include "frame/requests.h"
#include "video/screen.h"

// A run of the console (u, b) polls for Escape every 4096 instructions: with
// no key left it goes on for this many polls, some four million instructions,
// then stops as at Escape, so that a run that never ends cannot hang the page.
constexpr int polls_when_dry = 1000;

// What a pass starts from: the machine, and the debugger's own state that a
// pass changes (its points and their counters, the listing's place, the
// frame count its stops are told by).
struct SessionStart {
    std::vector<std::uint8_t> machine;
    Breakpoints points;
    std::uint16_t listing = 0;
    long frames = 0;
};

struct WebDebugger {
    bool open = false;
    bool stopped = false;  // a point stopped the machine: the session is its stop's
    SessionStart start;
    std::vector<int> keys;  // typed since the session began
    bool ran_dry = false;   // the last pass asked for a key beyond them
    int dry_polls = 0;
    std::array<std::uint8_t, console_columns * console_rows * 2> shown{};
};
static WebDebugger debugger;

static void keep_screen()
{
    for (std::size_t i = 0; i < console.cells.size(); ++i) {
        debugger.shown[2 * i] = console.cells[i].ch;
        debugger.shown[2 * i + 1] = console.cells[i].attr;
    }
}

bool web_debugger_take_key(int& key)
{
    if (console_take_queued_key(key))
        return true;
    if (!debugger.ran_dry)
        keep_screen();
    debugger.ran_dry = true;
    key = key_escape;
    return true;
}

bool web_debugger_escape_polled()
{
    if (!console_queue_empty())
        return false;
    return ++debugger.dry_polls > polls_when_dry;
}

// debugger_session, except that a session opened by a point's stop keeps
// that stop's account instead of F10's.
static void session()
{
    if (!debugger.stopped)
        note_console_stop();
    text_screen();
    debugger_console();
    leave_console_stop();
    frame_cycles %= cycles_per_frame;
    screen_setup();
}

// One pass over the keys typed so far, from the session's start.
static void run_pass()
{
    if (!debugger.keys.empty()) {
        std::string error;
        restore_snapshot(debugger.start.machine, error);
        breakpoints = debugger.start.points;
        disasm_cursor = debugger.start.listing;
        frames_run = debugger.start.frames;
    }
    int drop;
    while (console_take_queued_key(drop)) {
    }
    for (int key : debugger.keys)
        console_queue_key(key);
    debugger.ran_dry = false;
    debugger.dry_polls = 0;
    session();
    if (!debugger.ran_dry) {
        debugger.open = false;
        debugger.stopped = false;
    }
}

void web_debugger_enter()
{
    SessionStart& s = debugger.start;
    capture_snapshot(s.machine);
    s.points = breakpoints;
    s.listing = disasm_cursor;
    s.frames = frames_run;
    debugger.keys.clear();
    debugger.open = true;
    run_pass();
}

// A point stops the machine inside a frame, where the page cannot wait for
// keys: the frame runs to its end, and the console opens there with the stop.
static void stop_at_frame_end(const StopInfo&)
{
    debugger.stopped = true;
    request_menu(3);
}

void web_debugger_install() { stop_handler = stop_at_frame_end; }

bool web_debugger_key(int ascii)
{
    if (!debugger.open)
        return false;
    debugger.keys.push_back(ascii);
    run_pass();
    return debugger.open;
}

bool web_debugger_open() { return debugger.open; }
const std::uint8_t* web_debugger_cells() { return debugger.shown.data(); }
