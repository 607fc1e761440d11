#include "app/key_script.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <vector>

#include "app/files.h"
#include "app/options.h"
#include "app/session.h"
#include "app/console.h"
#include "app/text.h"
#include "devices/keyboard.h"

static std::array<bool, 256> keys_down{};
static std::atomic<std::uint32_t> changes{0};

std::uint32_t null_input_changes()
{
    return changes.load(std::memory_order_relaxed);
}

void null_key_press(std::uint8_t code)
{
    keys_down[code] = code != 0;
    ++changes;
}

void null_key_release(std::uint8_t code)
{
    keys_down[code] = false;
    ++changes;
}

void null_keys_release_all()
{
    keys_down.fill(false);
    ++changes;
}

bool null_key_down(std::uint8_t code)
{
    if (code < 0x80)
        return keys_down[code] || keys_down[code | 0x80];
    return keys_down[code];
}

struct KeyName {
    const char* name;
    std::uint8_t code;
};

// Set-1 codes by US legend; 0x80 | code for the E0-prefixed keys.
static constexpr KeyName key_names[] = {
    {"ESC", 0x01},        {"ESCAPE", 0x01},    {"1", 0x02},        {"2", 0x03},         {"3", 0x04},
    {"4", 0x05},          {"5", 0x06},         {"6", 0x07},        {"7", 0x08},         {"8", 0x09},
    {"9", 0x0A},          {"0", 0x0B},         {"MINUS", 0x0C},    {"EQUALS", 0x0D},    {"BACKSPACE", 0x0E},
    {"TAB", 0x0F},        {"Q", 0x10},         {"W", 0x11},        {"E", 0x12},         {"R", 0x13},
    {"T", 0x14},          {"Y", 0x15},         {"U", 0x16},        {"I", 0x17},         {"O", 0x18},
    {"P", 0x19},          {"LBRACKET", 0x1A},  {"RBRACKET", 0x1B}, {"RETURN", 0x1C},    {"ENTER", 0x1C},
    {"CTRL", 0x1D},       {"LCTRL", 0x1D},     {"A", 0x1E},        {"S", 0x1F},         {"D", 0x20},
    {"F", 0x21},          {"G", 0x22},         {"H", 0x23},        {"J", 0x24},         {"K", 0x25},
    {"L", 0x26},          {"SEMICOLON", 0x27}, {"QUOTE", 0x28},    {"BACKQUOTE", 0x29}, {"LSHIFT", 0x2A},
    {"SHIFT", 0x2A},      {"BACKSLASH", 0x2B}, {"Z", 0x2C},        {"X", 0x2D},         {"C", 0x2E},
    {"V", 0x2F},          {"B", 0x30},         {"N", 0x31},        {"M", 0x32},         {"COMMA", 0x33},
    {"PERIOD", 0x34},     {"STOP", 0x34},      {"SLASH", 0x35},    {"RSHIFT", 0x36},    {"KP_ASTERISK", 0x37},
    {"ALT", 0x38},        {"LALT", 0x38},      {"SPACE", 0x39},    {"CAPSLOCK", 0x3A},  {"F1", 0x3B},
    {"F2", 0x3C},         {"F3", 0x3D},        {"F4", 0x3E},       {"F5", 0x3F},        {"F6", 0x40},
    {"F7", 0x41},         {"F8", 0x42},        {"F9", 0x43},       {"F10", 0x44},       {"NUMLOCK", 0x45},
    {"SCROLLLOCK", 0x46}, {"KP7", 0x47},       {"KP8", 0x48},      {"KP9", 0x49},       {"KP_MINUS", 0x4A},
    {"KP4", 0x4B},        {"KP5", 0x4C},       {"KP6", 0x4D},      {"KP_PLUS", 0x4E},   {"KP1", 0x4F},
    {"KP2", 0x50},        {"KP3", 0x51},       {"KP0", 0x52},      {"KP_PERIOD", 0x53}, {"BACKSLASH2", 0x56},
    {"F11", 0x57},        {"F12", 0x58},       {"KP_ENTER", 0x9C}, {"RCTRL", 0x9D},     {"KP_SLASH", 0xB5},
    {"PRTSCR", 0xB7},     {"ALTGR", 0xB8},     {"RALT", 0xB8},     {"PAUSE", 0xC5},     {"HOME", 0xC7},
    {"UP", 0xC8},         {"PGUP", 0xC9},      {"LEFT", 0xCB},     {"RIGHT", 0xCD},     {"END", 0xCF},
    {"DOWN", 0xD0},       {"PGDN", 0xD1},      {"INSERT", 0xD2},   {"DELETE", 0xD3},    {"LWIN", 0xDB},
    {"RWIN", 0xDC},       {"MENU", 0xDD},
};

// Digits only: strtol would also take spaces, a sign and a second "0x".
static bool all_digits(const std::string& text, std::size_t from, int base)
{
    if (from >= text.size())
        return false;
    for (std::size_t i = from; i < text.size(); ++i)
        if (base == 16 ? !std::isxdigit(static_cast<unsigned char>(text[i]))
                       : !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

int key_code_by_name(const std::string& name)
{
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const KeyName& k : key_names)
        if (upper == k.name)
            return k.code;
    if (upper.size() > 2 && upper.size() <= 6 && upper[0] == '0' && upper[1] == 'X' && all_digits(upper, 2, 16)) {
        const long v = std::strtol(upper.c_str() + 2, nullptr, 16);
        if (v >= 1 && v <= 0xFF)
            return static_cast<int>(v);
    }
    return -1;
}

std::string key_name_of_code(std::uint8_t code)
{
    for (const KeyName& k : key_names)
        if (k.code == code)
            return k.name;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", code);
    return hex;
}

// The US key for a character of typed text, and whether it needs Shift.
static bool key_for_char(char ch, std::uint8_t& code, bool& shift)
{
    static constexpr const char* plain = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./";
    static constexpr const char* shifted = "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?";
    static constexpr std::uint8_t codes[] = {
        0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13,
        0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
        0x26, 0x27, 0x28, 0x29, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35,
    };
    shift = false;
    if (ch == ' ') {
        code = 0x39;
        return true;
    }
    if (ch == '\n') {  // only typed text holds line ends
        code = 0x1C;
        return true;
    }
    for (int i = 0; plain[i]; ++i) {
        // Letters go without Shift whatever their case: the machine's own
        // caps mode decides.
        if (plain[i] == ch || (std::isalpha(static_cast<unsigned char>(ch)) && shifted[i] == ch)) {
            code = codes[i];
            return true;
        }
        if (shifted[i] == ch) {
            code = codes[i];
            shift = true;
            return true;
        }
    }
    return false;
}

// Script text quoted in a message: bytes that are not printable are shown
// as \xHH, so a binary file gives a readable line instead of garbage.
// A message quotes at most shown_limit characters of it.
constexpr std::size_t shown_limit = 40;

static std::string shown(const std::string& text)
{
    std::string s;
    for (unsigned char c : text.substr(0, shown_limit)) {
        if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    if (text.size() > shown_limit)
        s += "...";
    return s;
}

enum class ScriptAction : std::uint8_t { press, release, console, console_polls, dialog, file, clock, clock_still };

struct ScriptEvent {
    long frame;
    ScriptAction action;
    int value;
    std::string text = {};   // a file's name
    std::uint32_t tick = 0;  // a clock line's
};

// The clock of a recorded run: the line of the frame about to start, if
// any, and whether the clock stands still between lines.
struct ScriptClock {
    bool line = false;
    std::uint32_t tick = 0;
    bool still = false;
};
static ScriptClock script_clock;
static ScriptStart script_start;

// What the menus of a headless run take: dialog keys and chosen files.
static std::deque<int> dialog_keys;
static std::deque<std::string> chosen_files;

bool dialog_take_queued_key(int& key)
{
    if (dialog_keys.empty())
        return false;
    key = dialog_keys.front();
    dialog_keys.pop_front();
    return true;
}

bool chooser_take_queued_file(std::string& path)
{
    if (chosen_files.empty())
        return false;
    path = std::move(chosen_files.front());
    chosen_files.pop_front();
    return true;
}

static std::vector<ScriptEvent> script;
static std::size_t script_next = 0;
static long script_frame = 0;

// A frame a typed character is held, and then left up.
constexpr long type_down_frames = 3, type_up_frames = 3;

static void apply(const ScriptEvent& e)
{
    switch (e.action) {
    case ScriptAction::press:
        null_key_press(static_cast<std::uint8_t>(e.value));
        break;
    case ScriptAction::release:
        null_key_release(static_cast<std::uint8_t>(e.value));
        break;
    case ScriptAction::console:
        console_queue_key(e.value);
        break;
    case ScriptAction::console_polls:
        console_queue_polls(e.value);
        break;
    case ScriptAction::dialog:
        dialog_keys.push_back(e.value);
        break;
    case ScriptAction::file:
        chosen_files.push_back(e.text);
        break;
    case ScriptAction::clock:
    case ScriptAction::clock_still:
        script_clock = {true, e.tick, e.action == ScriptAction::clock_still};
        break;
    }
}

std::uint32_t key_script_next_tick(std::uint32_t last)
{
    if (!script_clock.line)
        return script_clock.still ? last : last + 1;
    script_clock.line = false;
    return script_clock.tick;
}

bool key_script_start_tick(std::uint32_t& tick)
{
    if (!script_clock.line)
        return false;
    script_clock.line = false;
    tick = script_clock.tick;
    return true;
}

const ScriptStart& key_script_start() { return script_start; }

static void run_to(long frame)
{
    while (script_next < script.size() && script[script_next].frame <= frame)
        apply(script[script_next++]);
}

// Console and dialog text: the characters as typed, \n (or \r) Enter, \e
// Escape, \t Tab, \b Backspace, \\ a backslash, \xHH any byte. In console
// text \. is one look for Escape during a run that finds none, \.{N} N of
// them (a negative key here: -N).
static bool console_keys(const std::string& text, std::vector<int>& keys, bool looks)
{
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            if (++i == text.size())
                return false;
            switch (text[i]) {
            case 'n':
            case 'r':
                c = '\r';
                break;
            case 'e':
                c = 27;
                break;
            case 't':
                c = '\t';
                break;
            case 'b':
                c = 8;
                break;
            case '\\':
                c = '\\';
                break;
            case 'x':
                if (i + 2 >= text.size() || !hex(text[i + 1]) || !hex(text[i + 2]))
                    return false;
                c = static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
                i += 2;
                break;
            case '.': {
                if (!looks)
                    return false;
                long count = 1;
                if (i + 1 < text.size() && text[i + 1] == '{') {
                    const std::size_t close = text.find('}', i + 2);
                    if (close == std::string::npos || close - (i + 2) > 10 || !all_digits(text.substr(i + 2, close - i - 2), 0, 10))
                        return false;
                    count = std::strtol(text.c_str() + i + 2, nullptr, 10);
                    if (count < 1 || count > largest_frame)
                        return false;
                    i = close;
                }
                keys.push_back(static_cast<int>(-count));
                continue;
            }
            default:
                return false;
            }
        }
        keys.push_back(static_cast<unsigned char>(c));
    }
    return true;
}

// The presses and releases that type text from frame on: each key 3 frames
// down and 3 up, Shift around the characters that need it.
static bool type_events(const std::string& text, long frame, std::vector<ScriptEvent>& out, std::string& what)
{
    long f = frame;
    for (char c : text) {
        std::uint8_t code = 0;
        bool shift = false;
        if (!key_for_char(c, code, shift)) {
            what = "cannot type '" + shown(std::string(1, c)) + "'";
            return false;
        }
        if (shift)
            out.push_back({f, ScriptAction::press, 0x2A});
        out.push_back({f, ScriptAction::press, code});
        out.push_back({f + type_down_frames, ScriptAction::release, code});
        if (shift)
            out.push_back({f + type_down_frames, ScriptAction::release, 0x2A});
        f += type_down_frames + type_up_frames;
        if (f - type_up_frames > largest_frame) {
            what = "typing ends past frame " + std::to_string(largest_frame) + ", the last a run can reach";
            return false;
        }
    }
    return true;
}

// "start tape|cart|state PATH": the path is the rest of the line as it
// stands, as in a file line.
static bool parse_start(const std::string& line, std::size_t at, ScriptStart& start, std::string& what)
{
    at = line.find_first_not_of(" \t", at);
    const std::size_t kind_end = at == std::string::npos ? line.size() : std::min(line.find_first_of(" \t", at), line.size());
    const std::string kind = at == std::string::npos ? "" : line.substr(at, kind_end - at);
    std::string path = kind_end < line.size() ? line.substr(kind_end + 1) : "";
    while (!path.empty() && (path.back() == '\r' || path.back() == '\n'))
        path.pop_back();
    std::string* slot = kind == "tape" ? &start.tape : kind == "cart" ? &start.cart : kind == "state" ? &start.state : nullptr;
    if (!slot) {
        what = kind.empty() ? "start of what? (tape, cart or state)" : "cannot start with \"" + shown(kind) + "\" (tape, cart or state)";
        return false;
    }
    if (path.empty()) {
        what = "no file to start the " + kind + " with";
        return false;
    }
    if (!slot->empty()) {
        what = "a second start " + kind;
        return false;
    }
    *slot = path;
    return true;
}

// "tick T" or "tick T still": the 50 Hz clock as the frame starts.
static bool parse_tick(const std::string& rest, long frame, std::vector<ScriptEvent>& out, std::string& what)
{
    std::istringstream words(rest);
    std::string tick, still, more;
    words >> tick >> still >> more;
    if (!all_digits(tick, 0, 10) || tick.size() > 10 || std::strtoull(tick.c_str(), nullptr, 10) > 0xFFFFFFFFull) {
        what = "expected a tick count, found \"" + shown(tick) + "\"";
        return false;
    }
    if ((!still.empty() && still != "still") || !more.empty()) {
        what = "after the tick count only \"still\" may follow";
        return false;
    }
    out.push_back({frame, still.empty() ? ScriptAction::clock : ScriptAction::clock_still, 0, {},
                   static_cast<std::uint32_t>(std::strtoull(tick.c_str(), nullptr, 10))});
    return true;
}

static bool parse_line(const std::string& line, long& previous, std::vector<ScriptEvent>& out, ScriptStart& start,
                       std::string& what)
{
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] == '#')
        return true;
    const std::size_t word_end = line.find_first_of(" \t", at);
    const std::string when = line.substr(at, word_end - at);
    if (when == "start")
        return parse_start(line, word_end == std::string::npos ? line.size() : word_end, start, what);
    const bool relative = when[0] == '+';
    const std::size_t digits = relative ? 1 : 0;
    // Ten digits are enough for any frame a run reaches; more would only
    // overflow on the way.
    if (!all_digits(when, digits, 10) || when.size() - digits > 10) {
        what = "expected a frame number, found \"" + shown(when) + "\"";
        return false;
    }
    const long frame = (relative ? previous : 0) + std::strtol(when.c_str() + digits, nullptr, 10);
    if (frame > largest_frame) {
        what = "frame " + std::to_string(frame) + " is past the last a run can reach (" +
               std::to_string(largest_frame) + ")";
        return false;
    }
    previous = frame;

    at = word_end == std::string::npos ? line.size() : line.find_first_not_of(" \t", word_end);
    if (at == std::string::npos)
        at = line.size();
    const std::size_t verb_end = std::min(line.find_first_of(" \t", at), line.size());
    const std::string verb = line.substr(at, verb_end - at);
    std::string rest = verb_end < line.size() ? line.substr(verb_end + 1) : "";
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n'))
        rest.pop_back();

    if (verb == "language") {
        // The language the recording was made in: dialog lines and presses
        // pick buttons by its shortcut letters.
        const std::string word = rest.substr(0, rest.find_first_of(" \t#"));
        if (take_language(word.c_str())) {
            what = "language is fr or en, not \"" + shown(word) + "\"";
            return false;
        }
        return true;
    }
    if (verb == "tick")
        return parse_tick(rest, frame, out, what);
    if (verb == "file") {
        // The rest of the line as it stands; nothing: the chooser cancels.
        out.push_back({frame, ScriptAction::file, 0, rest});
        return true;
    }
    if (verb == "type" || verb == "console" || verb == "dialog") {
        if (rest.empty()) {
            what = "nothing to " + verb;
            return false;
        }
        if (verb != "type") {
            std::vector<int> keys;
            if (!console_keys(rest, keys, verb == "console")) {
                what = "bad escape in \"" + shown(rest) + "\" (use \\n, \\e, \\t, \\b, \\xHH, \\\\" +
                       (verb == "console" ? ", \\. or \\.{N})" : ")");
                return false;
            }
            for (int k : keys) {
                if (verb == "dialog")
                    out.push_back({frame, ScriptAction::dialog, k});
                else
                    out.push_back({frame, k < 0 ? ScriptAction::console_polls : ScriptAction::console, k < 0 ? -k : k});
            }
            return true;
        }
        return type_events(rest, frame, out, what);
    }
    if (verb != "press" && verb != "release" && verb != "tap") {
        what = verb.empty() ? "expected press, release, tap, type, console, dialog, file, language or tick"
                            : "unknown action \"" + shown(verb) +
                                  "\" (press, release, tap, type, console, dialog, file, language, tick)";
        return false;
    }
    std::istringstream names(rest.substr(0, rest.find('#')));
    std::string name;
    int count = 0;
    while (names >> name) {
        const int code = key_code_by_name(name);
        if (code < 0) {
            what = "unknown key \"" + shown(name) + "\"";
            return false;
        }
        ++count;
        if (verb != "release")
            out.push_back({frame, ScriptAction::press, code});
        if (verb != "press")
            out.push_back({verb == "tap" ? frame + 1 : frame, ScriptAction::release, code});
    }
    if (!count) {
        what = "no key to " + verb;
        return false;
    }
    return true;
}

bool load_key_script_text(const std::string& text, const std::string& name, std::string& error)
{
    std::vector<ScriptEvent> events;
    ScriptStart start;
    std::istringstream in(text);
    std::string line, what;
    long previous = 0;
    for (int number = 1; std::getline(in, line); ++number)
        if (!parse_line(line, previous, events, start, what)) {
            error = name + ":" + std::to_string(number) + ": " + what;
            return false;
        }
    // Events of one frame keep their written order (a tap's release at the
    // next frame stays after a later press of that frame).
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    script = std::move(events);
    script_start = std::move(start);
    script_next = 0;
    script_frame = 0;
    script_clock = ScriptClock{};
    dialog_keys.clear();
    chosen_files.clear();
    run_to(0);
    return true;
}

bool load_key_script(const char* path, std::string& error, bool& cut)
{
    cut = false;
    std::FILE* f = open_regular_file(path, "rb");
    if (!f) {
        error = std::string(path) + ": cannot read the key script: " + file_error_text(errno);
        return false;
    }
    std::string text;
    char chunk[4096];
    for (std::size_t n; text.size() <= key_script_size_limit && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        text.append(chunk, n);
    const int read_error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (read_error) {
        error = std::string(path) + ": cannot read the key script: " + file_error_text(read_error);
        return false;
    }
    if (text.size() > key_script_size_limit) {
        // Only whole lines are kept: a line cut in two would be read as
        // something the script never said.
        text.resize(key_script_size_limit);
        text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        cut = true;
    }
    return load_key_script_text(text, path, error);
}

bool load_key_script(const char* path, std::string& error)
{
    bool cut = false;
    return load_key_script(path, error, cut);
}

// --type takes \n for Enter and \\ for a backslash; --type-file its lines
// as they stand, each ended by Enter (a CR before the line end is dropped).
static bool typed_text_of_flag(const std::string& flag, std::string& text, std::string& what)
{
    for (std::size_t i = 0; i < flag.size(); ++i) {
        if (flag[i] != '\\') {
            text += flag[i];
            continue;
        }
        if (i + 1 < flag.size() && (flag[i + 1] == 'n' || flag[i + 1] == '\\')) {
            text += flag[++i] == 'n' ? '\n' : '\\';
            continue;
        }
        what = "bad escape in \"" + shown(flag) + "\" (use \\n or \\\\)";
        return false;
    }
    return true;
}

static void load_typed_text_option()
{
    std::string what;
    set_typed_text("", what);
    if (options.type_text.empty() && options.type_file.empty())
        return;
    std::string text;
    if (!typed_text_of_flag(options.type_text, text, what)) {
        std::fprintf(stderr, "mo6box: --type: %s\n", what.c_str());
        std::exit(2);
    }
    if (!options.type_file.empty()) {
        std::FILE* f = open_regular_file(options.type_file.c_str(), "rb");
        if (!f) {
            std::fprintf(stderr, "mo6box: %s: cannot read the text to type: %s\n", options.type_file.c_str(),
                         file_error_text(errno));
            std::exit(2);
        }
        std::string file;
        char chunk[4096];
        struct stat st {};
        const bool too_long = fstat(fileno(f), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > key_script_size_limit;
        errno = 0;
        for (std::size_t n; !too_long && file.size() <= key_script_size_limit && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            file.append(chunk, n);
        const int read_error = std::ferror(f) ? (errno ? errno : EIO) : 0;
        std::fclose(f);
        if (read_error) {
            std::fprintf(stderr, "mo6box: %s: cannot read the text to type: %s\n",
                         printable_text(options.type_file).c_str(), file_error_text(read_error));
            std::exit(2);
        }
        if (too_long || file.size() > key_script_size_limit) {
            std::fprintf(stderr, "mo6box: %s: more than %zu MB to type\n", options.type_file.c_str(),
                         key_script_size_limit >> 20);
            std::exit(2);
        }
        int line = 1;
        for (std::size_t i = 0; i < file.size(); ++i) {
            if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
                continue;
            std::uint8_t code = 0;
            bool shift = false;
            if (!key_for_char(file[i], code, shift)) {
                std::fprintf(stderr, "mo6box: %s:%d: cannot type '%s'\n", options.type_file.c_str(), line,
                             shown(file.substr(i, 1)).c_str());
                std::exit(2);
            }
            line += file[i] == '\n';
            text += file[i];
        }
    }
    if (!set_typed_text(text, what)) {
        std::fprintf(stderr, "mo6box: --type: %s\n", what.c_str());
        std::exit(2);
    }
}

void load_key_script_option()
{
    null_keys_release_all();
    load_typed_text_option();
    if (options.keys.empty())
        return;
    std::string error;
    bool cut = false;
    if (!load_key_script(options.keys.c_str(), error, cut)) {
        std::fprintf(stderr, "mo6box: %s\n", error.c_str());
        std::exit(2);
    }
    if (cut)
        std::fprintf(stderr, "mo6box: %s: only the first %zu MB of the key script are read\n",
                     options.keys.c_str(), key_script_size_limit >> 20);
    // What a recording started with, unless the command line says otherwise.
    for (auto [given, started] : {std::pair{&options.tape, &script_start.tape}, std::pair{&options.cart, &script_start.cart},
                                  std::pair{&options.load_state, &script_start.state}})
        if (given->empty())
            *given = *started;
}

// Text of --type and --type-file, as type events counted from the frame the
// typing starts: once the machine has read its keyboard in
// typing_wait_frames frames, so that a monitor still starting up loses none
// of it. From there each key waits for the machine to take it: after a
// press or release the events stand still until the machine has looked up
// that key's matrix line again, so a command that keeps it busy (a BEEP)
// holds the next key back instead of typing into a machine that does not
// read.
static std::vector<ScriptEvent> typed;
static std::size_t typed_next = 0;
static long typing_start = -1;
static long typing_clock = 0;
static std::uint64_t typing_waits_for = 0;  // matrix lines, as keyboard_lookups
static int scanning_frames = 0;

bool set_typed_text(const std::string& text, std::string& what)
{
    std::vector<ScriptEvent> events;
    if (!type_events(text, 0, events, what))
        return false;
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    typed = std::move(events);
    typed_next = 0;
    typing_start = -1;
    typing_clock = 0;
    typing_waits_for = 0;
    scanning_frames = 0;
    keyboard_scanned = false;
    return true;
}

bool typing_pending() { return typed_next < typed.size(); }

// The matrix lines of the MO6 keys a PC key plays (none for Shift's own
// line wait: the letter pressed with it stands for both).
static std::uint64_t lines_of_key(std::uint8_t code)
{
    std::uint64_t lines = 0;
    for (int n = 0; n < 64; ++n)
        if (keyboard.key_table[2 * n] == code)
            lines |= std::uint64_t{1} << n;
    return lines;
}

static void type_to(long frame)
{
    if (typing_start < 0 && typed_next < typed.size()) {
        scanning_frames += keyboard_scanned;
        keyboard_scanned = false;
        if (scanning_frames >= typing_wait_frames)
            typing_start = frame;
        else
            return;
    }
    if (typing_start < 0)
        return;
    if (typing_waits_for & keyboard_lookups)
        typing_waits_for = 0;
    if (typing_waits_for)
        return;
    if (frame > typing_start)
        ++typing_clock;
    while (typed_next < typed.size() && typed[typed_next].frame <= typing_clock) {
        const ScriptEvent& e = typed[typed_next++];
        apply(e);
        if (e.value != 0x2A)
            typing_waits_for |= lines_of_key(static_cast<std::uint8_t>(e.value));
    }
    keyboard_lookups &= ~typing_waits_for;
}

void key_script_end_frame()
{
    run_to(++script_frame);
    type_to(script_frame);
}

void key_script_wait()
{
    if (script_next == script.size()) {
        null_keys_release_all();
        return;
    }
    run_to(script[script_next].frame);
}

static std::vector<std::pair<int, int>> mouse_queue;
static bool mouse_on = false;

void null_mouse_attach(bool attached)
{
    mouse_on = attached;
    mouse_queue.clear();
    ++changes;
}

void null_mouse_event(int flags, int buttons)
{
    if (mouse_on)
        mouse_queue.emplace_back(flags, buttons);
    ++changes;
}

bool null_poll_mouse(int& flags, int& buttons)
{
    if (mouse_queue.empty())
        return false;
    flags = mouse_queue.front().first;
    buttons = mouse_queue.front().second;
    mouse_queue.erase(mouse_queue.begin());
    return true;
}

int key_script_pending()
{
    return static_cast<int>(script.size() - script_next);
}

static std::array<GamepadState, host_gamepads> gamepads{};

void null_gamepad_set(int pad, const GamepadState& state)
{
    if (pad < 0 || pad >= host_gamepads)
        return;
    gamepads[pad] = state;
    ++changes;
}

void null_gamepad(int pad, GamepadState& state)
{
    state = pad >= 0 && pad < host_gamepads ? gamepads[pad] : GamepadState{};
}

NullWindow null_window;
