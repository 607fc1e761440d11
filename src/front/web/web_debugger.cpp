#include "front/web/web_debugger.h"

#include <array>
#include <string>
#include <vector>

#include "app/snapshot.h"
#include "debugger/console.h"
#include "ui/console.h"
#include "app/key_script.h"

// A run of the console (u, b) polls for Escape every 4096 instructions: with
// no key left it goes on for this many polls, some four million instructions,
// then stops as at Escape, so that a run that never ends cannot hang the page.
constexpr int polls_when_dry = 1000;

struct WebDebugger {
    bool open = false;
    std::vector<std::uint8_t> entry;  // the machine when the session began
    std::vector<int> keys;            // typed since
    bool ran_dry = false;             // the last pass asked for a key beyond them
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

// The web host's console keys while a pass runs.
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

// One pass over the keys typed so far, from the entry state.
static void run_pass()
{
    std::string error;
    if (!debugger.keys.empty())
        restore_snapshot(debugger.entry, error);
    while (!console_queue_empty()) {
        int drop;
        console_take_queued_key(drop);
    }
    for (int key : debugger.keys)
        console_queue_key(key);
    debugger.ran_dry = false;
    debugger.dry_polls = 0;
    debugger_session();
    if (!debugger.ran_dry)
        debugger.open = false;
}

void web_debugger_enter()
{
    capture_snapshot(debugger.entry);
    debugger.keys.clear();
    debugger.open = true;
    run_pass();
}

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
