#include "debugger/debug_session.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/frame.h"
#include "app/output_file.h"
#include "app/options.h"
#include "frame/requests.h"
#include "app/run_control.h"
#include "app/session.h"
#include "cpu/cpu_state.h"
#include "debugger/breakpoints.h"
#include "debugger/console.h"
#include "debugger/symbols.h"
#include "debugger/trace.h"
#include "devices/cassette.h"
#include "devices/memo5.h"
#include "devices/sound.h"
#include "devices/mouse.h"
#include "app/console.h"
#include "app/console_log.h"
#include "app/host.h"
#include "app/medium_identity.h"
#include "video/screen.h"
#include "app/sound_voice.h"
#include "app/frame_loop.h"
#include "app/image_file.h"

// The medium's name as the identity of its quick saves cuts it, without
// the identity's hash of the content: every assembly of a program changes
// its content, and its points are kept for the next one.
static std::string safe_name(const std::string& name)
{
    const std::string identity = medium_identity(name, {});
    return identity.substr(0, identity.rfind('-'));
}

std::string kept_points_path()
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    const std::string dir = xdg && xdg[0] == '/' ? std::string(xdg) + "/mo6box"
                                                 : std::string(home && home[0] ? home : ".") + "/.local/state/mo6box";
    return dir + "/breakpoints/" + safe_name(cartridge.loaded ? cartridge.name : tape.name);
}

bool read_kept_points(const std::string& path, std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    char buffer[4096];
    std::size_t n;
    // A few dozen short lines; more is not ours.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < 65536)
        text.append(buffer, n);
    std::fclose(f);
    return true;
}

static bool make_directories(const std::string& path)
{
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        if (mkdir(path.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Written whole under another name, then renamed over the old file: a failed
// write leaves the points of the last run in place.
static void save_kept_points()
{
    // Points belong to a program: without a cartridge or a tape there is
    // none to keep them for.
    if (!cartridge.loaded && !tape.inserted)
        return;
    const std::string path = kept_points_path();
    std::string text;
    const bool existed = read_kept_points(path, text);
    if (breakpoints.count == 0 && !existed)
        return;
    text.clear();
    for (int k = 0; k < breakpoints.count; ++k)
        text += breakpoints.points[k].text + "\n";
    const std::string dir = path.substr(0, path.find_last_of('/'));
    if (make_directories(dir) && write_output_file(path, text))
        return;
    std::fprintf(stderr, "mo6box: cannot keep the breakpoints in %s: %s\n", path.c_str(), output_error_text(errno));
}

// Sets the points of `text`, one a line; a line that no longer reads (its
// name has gone) is left out with a warning naming it.
static void set_points(const std::string& text, const char* from)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        Breakpoint point;
        std::string error, note;
        bool known = false;
        for (int k = 0; k < breakpoints.count; ++k)
            known = known || breakpoints.points[k].text == line;
        if (known)
            continue;
        if (!parse_point(line, point, error, note))
            std::fprintf(stderr, "mo6box: %s: breakpoint \"%s\" left out: %s\n", from, line.c_str(), error.c_str());
        else if (!add_point(point))
            std::fprintf(stderr, "mo6box: %s: breakpoint \"%s\" left out: the list is full\n", from, line.c_str());
    }
}

// The points read again after the symbols changed, at their names' new
// addresses; one whose name has gone keeps its old address.
static void reread_points()
{
    for (int k = 0; k < breakpoints.count; ++k) {
        Breakpoint& p = breakpoints.points[k];
        Breakpoint again;
        std::string error, note;
        if (parse_point(p.text, again, error, note)) {
            again.enabled = p.enabled;
            again.hits = p.hits;
            p = again;
        } else {
            std::fprintf(stderr, "mo6box: breakpoint \"%s\" stays at %04X: %s\n", p.text.c_str(), p.first,
                         error.c_str());
        }
    }
    update_debug_hook();
}

// The stop's console screen, as the console shows it, and the registers.
static void write_stop_report(const StopInfo& stop)
{
    show_console_pass();
    std::fputs(console_screen_text().c_str(), stdout);
    const CpuState& c = cpu_state;
    std::printf("break: %s, frame %ld line %u cycle %u\n", stop_reason_text(stop).c_str(), stop.frame,
                stop.cycle / cycles_per_line, stop.cycle);
    std::printf("PC=%04X A=%02X B=%02X X=%04X Y=%04X U=%04X S=%04X DP=%02X CC=%02X\n", c.PC, c.A, c.B, c.X, c.Y,
                c.U, c.S, c.DP, c.CC);
    std::fflush(stdout);
}

// The console in the window, opened wherever the machine stopped. While it
// is open no tick reaches the machine: the 80-column switch comes as many
// ticks later as the console stayed open, and pacing starts again from now.
static void window_stop()
{
    const std::uint32_t ticks_before = tick_count.load(std::memory_order_relaxed);
    silence_sound();
    mouse_detach();
    host.remove_keyboard();
    text_screen();
    debugger_console();
    screen_setup();
    host.install_keyboard();
    hold_host_timers(ticks_before);
    resync_frame_pacing();
}

static bool first_hit_reported = false;

static void on_stop(const StopInfo& stop)
{
    if (!host.headless)
        return window_stop();
    const bool first = !first_hit_reported;
    first_hit_reported = true;
    switch (options.break_action) {
    case 0:
        if (!first)
            return;
        write_stop_report(stop);
        if (!options.dump_ram.empty()) {
            write_ram_dump(options.dump_ram);
            // The dump is the hit's: the end of the run does not write over it.
            options.dump_ram.clear();
        }
        return;
    case 1:
        write_stop_report(stop);
        end_program(break_exit_status);
    default:
        // The key script's console lines, as at F10; the screen stays the
        // machine's, so that going on draws the same picture.
        if (first)
            write_stop_report(stop);
        debugger_console();
        return;
    }
}

// --watch: the directory of each watched file, since assemblers write a new
// file and rename it over the old one.
struct Watch {
    int fd = -1;
    std::string cart_name, tape_name, symbols_name;
    long changed_frame = -1;  // the last change seen, to let writes settle
    bool cart = false, tape = false, symbols = false;
};
static Watch watch;

static std::string base_name(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

static std::string directory_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

static void start_watch()
{
    watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.fd < 0) {
        std::fprintf(stderr, "mo6box: --watch: %s\n", std::strerror(errno));
        return;
    }
    for (const std::string* path : {&options.cart, &options.tape, &options.symbols})
        if (!path->empty() &&
            inotify_add_watch(watch.fd, directory_of(*path).c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
            std::fprintf(stderr, "mo6box: --watch %s: %s\n", directory_of(*path).c_str(), std::strerror(errno));
    watch.cart_name = options.cart.empty() ? "" : base_name(options.cart);
    watch.tape_name = options.tape.empty() ? "" : base_name(options.tape);
    watch.symbols_name = options.symbols.empty() ? "" : base_name(options.symbols);
}

static void tell(const std::string& text)
{
    show_message(text);
    if (host.headless)
        std::printf("mo6box: %s\n", text.c_str());
}

// Inserts again what changed, reloads the symbols, resets the machine hard.
static void reload_watched()
{
    std::string what;
    if (watch.cart && load_memo5_file(options.cart.c_str()))
        what = options.cart;
    if (watch.tape && insert_tape(options.tape.c_str()))
        what += (what.empty() ? "" : ", ") + options.tape;
    if (!options.symbols.empty() && (watch.symbols || !what.empty())) {
        std::string error;
        if (load_symbols(options.symbols, error))
            reread_points();
        else
            std::fprintf(stderr, "mo6box: %s\n", error.c_str());
    }
    watch.cart = watch.tape = watch.symbols = false;
    if (what.empty())
        return;
    hard_reset();
    tell("reloaded " + what);
}

void debugger_frame_end()
{
    if (watch.fd < 0)
        return;
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = read(watch.fd, buffer, sizeof buffer)) > 0)
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const std::string name = event->len ? event->name : "";
            if (!name.empty()) {
                const bool cart = name == watch.cart_name, tape = name == watch.tape_name,
                           syms = name == watch.symbols_name;
                watch.cart |= cart;
                watch.tape |= tape;
                watch.symbols |= syms;
                if (cart || tape || syms)
                    watch.changed_frame = frames_run;
            }
            at += sizeof(inotify_event) + event->len;
        }
    // An assembler writes its outputs one after another: the reload waits
    // for five quiet frames so that a cartridge and its symbols come together.
    if (watch.changed_frame >= 0 && frames_run - watch.changed_frame >= 5) {
        watch.changed_frame = -1;
        reload_watched();
    }
}

static void end_debugging()
{
    save_kept_points();
    stop_trace();
}

void start_debugging()
{
    stop_handler = on_stop;
    set_frame_end_service(debugger_frame_end);
    if (!options.symbols.empty()) {
        std::string error;
        if (!load_symbols(options.symbols, error)) {
            std::fprintf(stderr, "mo6box: --symbols %s\n", error.c_str());
            host.close();
            std::exit(2);
        }
    }
    std::string kept;
    const std::string kept_path = kept_points_path();
    if ((cartridge.loaded || tape.inserted) && read_kept_points(kept_path, kept))
        set_points(kept, kept_path.c_str());
    for (const std::string& line : options.breaks) {
        Breakpoint point;
        std::string error, note;
        if (!parse_point(line, point, error, note)) {
            std::fprintf(stderr, "mo6box: --break %s: %s\n", line.c_str(), error.c_str());
            host.close();
            std::exit(2);
        }
        if (!note.empty())
            std::fprintf(stderr, "mo6box: --break %s: %s\n", line.c_str(), note.c_str());
        bool known = false;
        for (int k = 0; k < breakpoints.count; ++k)
            known = known || breakpoints.points[k].text == point.text;
        if (!known && !add_point(point)) {
            std::fprintf(stderr, "mo6box: --break %s: more than %d points\n", line.c_str(), max_breakpoints);
            host.close();
            std::exit(2);
        }
    }
    breakpoints.traps = options.debug_traps;
    trace.first_frame = options.trace_first;
    trace.last_frame = options.trace_last;
    if (!options.trace.empty()) {
        std::string error;
        if (!start_trace(options.trace, error)) {
            std::fprintf(stderr, "mo6box: cannot write %s\n", error.c_str());
            host.close();
            std::exit(output_failure_status);
        }
    }
    if (options.watch)
        start_watch();
    update_debug_hook();
    add_exit_step(end_debugging);
}
