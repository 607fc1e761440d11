/*
 * Reads the ini settings file into the options and the hotkey and joystick bindings, and writes
 * menu choices and recent media back to it. Reading goes line by line: parse_settings_line splits
 * a line, take_line hands its value to the code for that setting, and a refused line is printed
 * and counted. Saving writes a full text when there is no file to edit, and otherwise changes the
 * text already there so that the user's other lines survive. read_settings must run before a save,
 * since both saving functions return at once while settings.path is empty.
 */
#include "app/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/files.h"
#include "frame/frame.h"
#include "app/hotkeys.h"
#include "app/options.h"
#include "app/output_file.h"
#include "app/text.h"
#include "devices/gamepad.h"
#include "devices/sound.h"
#include "app/pad_bindings.h"
#include "app/fast_tape.h"
#include "app/recent_media.h"
#include "app/frame_loop.h"
#include "app/sound_output.h"

// read_settings stores the path here before it opens the file, so a run that found no file still
// knows where to create one.
Settings settings;

// A hand-written file is small; anything past this is not one.
constexpr std::size_t settings_limit = 64 * 1024;

std::string settings_path() { return user_directory("XDG_CONFIG_HOME", "/.config", "/mo6box.ini"); }

// At most a few dozen characters of a line in a message.
static std::string quoted(std::string_view text)
{
    std::string s;
    for (char c : text.substr(0, 48))
        s += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return "\"" + s + (text.size() > 48 ? "...\"" : "\"");
}

// Keeps the contract of Key::take. Case does not matter, so "Yes" and "ON" work, and a refused
// value leaves options.fullscreen as it was.
static const char* take_fullscreen(const char* v)
{
    static constexpr const char* yes[] = {"yes", "on", "true", "1"};
    static constexpr const char* no[] = {"no", "off", "false", "0"};
    for (const char* w : yes)
        if (!strcasecmp(v, w)) {
            options.fullscreen = true;
            return nullptr;
        }
    for (const char* w : no)
        if (!strcasecmp(v, w)) {
            options.fullscreen = false;
            return nullptr;
        }
    return "yes or no";
}

struct Key {
    const char* section;
    const char* name;
    // Returns null when the value is taken, else a phrase such as "yes or no" that take_line
    // prints after "expected".
    const char* (*take)(const char* value);
};

static const Key plain_keys[] = {
    {"window", "scale", take_scale},
    {"window", "fullscreen", take_fullscreen},
    {"window", "language", take_language},
    {"machine", "speed", take_speed},
    {"machine", "sound", take_sound},
    {"machine", "fast_tape", take_fast_tape},
    {"machine", "volume", take_volume},
    {"machine", "rom_dir",
     [](const char* v) {
         // settings.path can be used here because read_settings sets it before the first line is
         // taken.
         options.rom_dir_from = "rom_dir of " + settings.path;
         return take_rom_dir(v);
     }},
};

// none holds until the first header and makes a setting there an error. unknown follows a header
// that was not recognised and lets the lines up to the next header pass without more warnings.
enum class Section { none, unknown, window, machine, hotkeys, joystick0, joystick1, recent };

static Section section_named(std::string_view name)
{
    if (name == "window")
        return Section::window;
    if (name == "machine")
        return Section::machine;
    if (name == "hotkeys")
        return Section::hotkeys;
    if (name == "joystick 0")
        return Section::joystick0;
    if (name == "joystick 1")
        return Section::joystick1;
    if (name == "recent")
        return Section::recent;
    return Section::unknown;
}

// take_line has returned for every section but window and machine before it calls this. A new
// section with rows in plain_keys needs its own case here, or its rows would never match.
static const char* section_name(Section s)
{
    switch (s) {
    case Section::window:
        return "window";
    case Section::machine:
        return "machine";
    default:
        return "";
    }
}

// One line of the file as both the reader and the rewriter see it, so that
// they never disagree on where a section starts or which line a setting is.
struct SettingsLine {
    enum class Kind { blank, header, setting, malformed } kind = Kind::blank;
    // The views point into the raw line given to parse_settings_line, so they hold only while that
    // text is neither changed nor freed.
    std::string_view body;     // the line without its blanks and comment
    std::string_view section;  // a header's name
    std::string_view name, value;
    std::size_t comment = std::string_view::npos;  // where a trailing comment starts in the line
};

static SettingsLine parse_settings_line(std::string_view raw)
{
    SettingsLine l;
    std::string_view line = trim_blanks(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';')
        return l;
    // A comment after a blank ends the line ("scale = 3   # bigger").
    for (std::size_t i = 1; i < line.size(); ++i)
        if ((line[i] == '#' || line[i] == ';') && (line[i - 1] == ' ' || line[i - 1] == '\t')) {
            // The offset is counted in raw, indentation included, because updated_text cuts the
            // comment out of the unaltered line. In "scale = 3   # bigger" it is 12; with two
            // blanks in front, i is still 12 but 14 is stored. A '#' with no blank before it, as
            // in "/a#b", stays part of the value.
            l.comment = static_cast<std::size_t>(line.data() + i - raw.data());
            line = trim_blanks(line.substr(0, i));
            break;
        }
    // The first character is neither a blank nor a comment sign, so the cut above leaves at least
    // that one, and line[0] and line.back() are valid.
    l.body = line;
    if (line[0] == '[') {
        // A lone "[" is malformed, so a header has at least two characters and the size - 2 below
        // cannot wrap.
        l.kind = line.back() == ']' ? SettingsLine::Kind::header : SettingsLine::Kind::malformed;
        if (l.kind == SettingsLine::Kind::header)
            l.section = trim_blanks(line.substr(1, line.size() - 2));
        return l;
    }
    // The first '=' splits the line, so a value may hold more of them: "tape = /a=b" gives the
    // value /a=b.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        l.kind = SettingsLine::Kind::malformed;
        return l;
    }
    l.kind = SettingsLine::Kind::setting;
    l.name = trim_blanks(line.substr(0, eq));
    l.value = trim_blanks(line.substr(eq + 1));
    return l;
}

// One line of the file: empty when taken (or nothing to take), else what is
// wrong with it.
static std::string take_line(std::string_view raw, Section& section)
{
    const SettingsLine parsed = parse_settings_line(raw);
    const std::string_view line = parsed.body;
    switch (parsed.kind) {
    case SettingsLine::Kind::blank:
        return "";
    case SettingsLine::Kind::header:
        // The section changes even when the name is unknown; otherwise the lines below would be
        // taken as settings of the section before.
        section = section_named(parsed.section);
        if (section == Section::unknown)
            return "unknown section " + quoted(line) +
                   " (window, machine, hotkeys, joystick 0, joystick 1, recent); its lines are skipped";
        return "";
    // A bad header leaves the section as it was. updated_text does the same, so both place the
    // lines after it alike.
    case SettingsLine::Kind::malformed:
        if (line[0] == '[')
            return "a section header ends with ]";
        if (section == Section::unknown)
            return "";  // warned of at its header
        return "expected NAME = VALUE, not " + quoted(line);
    case SettingsLine::Kind::setting:
        break;
    }
    if (section == Section::unknown)
        return "";  // warned of at its header
    // Copied because the handlers are given zero-terminated text, and a view into the file does
    // not end in a zero.
    const std::string name(parsed.name);
    const std::string value(parsed.value);
    if (section == Section::none)
        return quoted(line) + " comes before any [section]";
    if (section == Section::hotkeys) {
        bool known = false;
        for (const HotkeyRow& row : hotkey_rows)
            known |= name == row.name;
        if (!known)
            return "unknown hotkey " + quoted(name);
        // An empty answer means the keys were taken. "bad keys" is matched word for word to add
        // examples of valid keys; any other answer is shown as the reason.
        const std::string refused = hotkey_rebind(name, value);
        if (refused == "bad keys")
            return "bad keys for " + name + ": " + quoted(value) + " (e.g. F11, Alt+Shift+R, or none)";
        if (!refused.empty())
            return "keys for " + name + " not taken: " + refused;
        return "";
    }
    if (section == Section::joystick0 || section == Section::joystick1) {
        if (name != "pad" && name != "sticks" && name != "fire")
            return "unknown joystick setting " + quoted(name) + " (pad, sticks, fire)";
        if (!gamepad_bind(section == Section::joystick1 ? 1 : 0, name, value))
            return "bad value for " + name + ": " + quoted(value);
        return "";
    }
    if (section == Section::recent) {
        // The program writes '#', ';' and blanks at the ends as %XX, so the
        // comment rule never cuts a path it wrote.
        if (!take_recent_line(name, value))
            return "unknown recent medium " + quoted(name) + " (tape, cartridge)";
        return "";
    }
    // Section and name must both match, so scale under [machine] ends as an unknown setting.
    for (const Key& k : plain_keys) {
        if (name != k.name || std::strcmp(section_name(section), k.section))
            continue;
        if (const char* expected = k.take(value.c_str()))
            return "bad value for " + name + ": " + quoted(value) + " (expected " + expected + ")";
        return "";
    }
    return std::string("unknown setting ") + quoted(name) + " in [" + section_name(section) + "]";
}

// The file's text, at most settings_limit bytes; false when it cannot be
// read (a missing file is not reported). Only a regular file is read, so a
// FIFO never blocks the start.
static bool read_text(const std::string& path, std::string& text, bool& cut)
{
    std::FILE* f = open_regular_file(path.c_str(), "rb");
    if (!f) {
        if (errno != ENOENT)
            std::fprintf(stderr, "mo6box: settings not read: %s\n", file_error(path, errno).c_str());
        return false;
    }
    // One byte more than the limit is asked for, to tell a file of exactly 65536 bytes, which is
    // whole, from a longer one. If 65537 bytes arrive, cut is set and the extra byte dropped.
    text.resize(settings_limit + 1);
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    cut = got > settings_limit;
    text.resize(cut ? settings_limit : got);
    return true;
}

int read_settings(const std::string& path)
{
    settings.path = path;
    if (path.empty())
        return 0;
    std::string text;
    bool cut = false;
    if (!read_text(path, text, cut))
        return 0;
    int skipped = 0, number = 0;
    Section section = Section::none;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        const std::string_view line(text.data() + start, end - start);
        // One past the newline, or text.size() + 1 when the last line has none. "a\nb" has 3 bytes
        // and ends with start at 4, past the size; "a\nb\n" has 4 and ends with start equal to the
        // size. The test below uses this to drop a last line without a newline when the file was
        // cut.
        start = end + 1;
        if (cut && start > text.size())
            break;  // the last line may be cut short: warned of below
        const std::string wrong = take_line(line, section);
        if (!wrong.empty()) {
            std::fprintf(stderr, "mo6box: %s:%d: %s; line skipped\n", path.c_str(), number, wrong.c_str());
            ++skipped;
        }
    }
    if (cut) {
        std::fprintf(stderr, "mo6box: %s: longer than %zu bytes; the rest is not read\n", path.c_str(),
                     settings_limit);
        ++skipped;
    }
    return skipped;
}

// These four lines are shared by settings_text and remember_menu_choices, so a new file and an
// edited one spell them alike. They carry no newline; the callers add it.
static std::string speed_line() { return std::string("speed = ") + (options.fast ? "fast" : "exact"); }
static std::string sound_line() { return std::string("sound = ") + (options.sound ? "on" : "off"); }
static std::string fast_tape_line() { return std::string("fast_tape = ") + (options.fast_tape ? "on" : "off"); }
static std::string volume_line() { return "volume = " + std::to_string(options.volume); }

// What is written here is read back by take_line at the next start. An empty rom_dir therefore
// becomes a commented example, since "rom_dir = " would hand an empty value to take_rom_dir.
std::string settings_text()
{
    std::string t =
        "# mo6box settings, read at every start; flags given on the command line\n"
        "# override them. The options menu keeps speed, sound, fast tape loading and\n"
        "# volume here.\n"
        "\n"
        "[window]\n"
        "# 1 to 8 times the 320 x 200 picture\n"
        "scale = " +
        std::to_string(options.scale) +
        "\n"
        "fullscreen = " +
        (options.fullscreen ? "yes" : "no") +
        "\n"
        "\n"
        "[machine]\n"
        "# exact: the machine's own speed; fast: as fast as the PC goes\n" +
        speed_line() + "\n" + sound_line() +
        "\n"
        "# on: a tape is read as fast as the PC goes, then the machine's own speed again\n" +
        fast_tape_line() +
        "\n"
        "# 0 to 100: the loudness of the sound played\n" +
        volume_line() +
        "\n"
        "# the one directory of the six ROM images; without it they are searched\n" +
        (options.rom_dir.empty() ? "# rom_dir = /path/to/roms" : "rom_dir = " + options.rom_dir) +
        "\n"
        "\n"
        "[hotkeys]\n"
        "# up to two keys an action, as F11, Alt+Enter, Alt+Shift+R, or none\n";
    for (const HotkeyRow& row : hotkey_rows)
        t += std::string(row.name) + " = " + hotkey_keys_text(row.action) + "\n";
    for (int j = 0; j < 2; ++j) {
        t += "\n[joystick " + std::to_string(j) + "]\n";
        if (j == 0)
            t += "# pad: 0, 1 or none; sticks: their numbers, last, or none; fire: buttons\n";
        // The same three names are accepted by take_line; a field added here alone would draw a
        // warning when the file is read.
        for (const char* field : {"pad", "sticks", "fire"})
            t += std::string(field) + " = " + gamepad_binding_text(j, field) + "\n";
    }
    return t + "\n" + recent_section_text();
}

// A setting the options menu changed: its name in [machine] and its line.
struct ChangedLine {
    const char* name;
    std::string line;
};

// The file with the changed lines replaced (or added to [machine], or
// [machine] added), every other line kept. The line replaced is the one the
// reader takes: of two in [machine], the last.
static std::string updated_text(const std::string& old, const std::vector<ChangedLine>& changed)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < old.size();) {
        std::size_t end = old.find('\n', start);
        if (end == std::string::npos)
            end = old.size();
        lines.emplace_back(old, start, end - start);
        start = end + 1;
    }
    Section section = Section::none;
    int machine_end = -1;  // the line after the last setting of the last [machine]
    // For each changed setting, the index of the line to replace, or -1 when [machine] has none. A
    // later match overwrites an earlier one.
    std::vector<int> at(changed.size(), -1);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const SettingsLine line = parse_settings_line(lines[i]);
        if (line.kind == SettingsLine::Kind::header) {
            section = section_named(line.section);
            if (section == Section::machine)
                machine_end = i + 1;
            continue;
        }
        if (section != Section::machine || line.kind == SettingsLine::Kind::blank)
            continue;
        // Blank and comment lines do not move this mark, so an added setting lands right after the
        // last one. For the lines [machine], "speed = exact", a blank and [hotkeys], it ends at 2,
        // the index of the blank line.
        machine_end = i + 1;
        if (line.kind != SettingsLine::Kind::setting)
            continue;
        for (std::size_t c = 0; c < changed.size(); ++c)
            if (line.name == changed[c].name)
                at[c] = i;
    }
    // A comment at the end of the line replaced stays.
    auto replace = [&](int at, const std::string& with) {
        const SettingsLine line = parse_settings_line(lines[at]);
        // Copied before the line is overwritten, as the parsed offset refers to the old text.
        // "volume = 50 # quiet" becomes "volume = 80   # quiet", with three blanks whatever the
        // gap was.
        const std::string comment =
            line.comment == std::string_view::npos ? "" : "   " + lines[at].substr(line.comment);
        // A kept comment brings its own carriage return along; without a comment it is put back
        // here, so that the line ending does not change.
        const bool crlf = comment.empty() && !lines[at].empty() && lines[at].back() == '\r';
        lines[at] = with + comment + (crlf ? "\r" : "");
    };
    std::vector<std::string> added;
    for (std::size_t c = 0; c < changed.size(); ++c) {
        if (at[c] >= 0)
            replace(at[c], changed[c].line);
        else
            added.push_back(changed[c].line);
    }
    if (!added.empty() && machine_end < 0) {
        if (!lines.empty() && !trim_blanks(lines.back()).empty())
            lines.emplace_back();
        lines.emplace_back("[machine]");
        machine_end = static_cast<int>(lines.size());
    }
    // Inserting comes after the replacements because it shifts the line indexes held in at.
    lines.insert(lines.begin() + (added.empty() ? 0 : machine_end), added.begin(), added.end());
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

static bool make_parent_dirs(const std::string& path)
{
    // The search starts at 1 to pass over the root's slash. For "/a/b/c.ini" it makes /a and then
    // /a/b; the last part has no slash after it and is left alone. A directory that exists already
    // is the usual case, not a failure.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// A settings file that is a link (dotfiles kept elsewhere) stays one: the
// file it names is replaced, with its mode.
static void write_settings(const std::string& text)
{
    std::string target;
    // The directories are made for the file behind a link, not for the link. The chain stops at
    // the first step that fails, so no later step runs before errno is read for the message.
    if (output_target(settings.path, target) && make_parent_dirs(target) && write_output_file(settings.path, text))
        return;
    std::fprintf(stderr, "mo6box: cannot save the settings to %s: %s\n", settings.path.c_str(),
                 output_error_text(errno));
}

void remember_menu_choices(bool speed_changed, bool sound_changed, bool fast_tape_changed, bool volume_changed)
{
    if (settings.path.empty() || (!speed_changed && !sound_changed && !fast_tape_changed && !volume_changed))
        return;
    // Only what the menu changed: a machine without a sound device shows
    // "pas de son" without the user choosing it.
    std::vector<ChangedLine> changed;
    // Each live value is copied into options first, because the line functions and settings_text
    // read it from there.
    if (speed_changed) {
        options.fast = !frame_pacing;
        changed.push_back({"speed", speed_line()});
    }
    if (sound_changed) {
        options.sound = sound_on;
        changed.push_back({"sound", sound_line()});
    }
    if (fast_tape_changed) {
        options.fast_tape = fast_tape.enabled;
        changed.push_back({"fast_tape", fast_tape_line()});
    }
    if (volume_changed) {
        options.volume = sound_output.volume;
        changed.push_back({"volume", volume_line()});
    }
    std::string old;
    bool cut = false;
    struct stat st {};
    // With no file to edit the full text is written, and the options updated above are already in
    // it.
    if (stat(settings.path.c_str(), &st) != 0) {
        write_settings(settings_text());
        return;
    }
    if (!read_text(settings.path, old, cut))
        return;
    // old holds just the first settings_limit bytes, so writing it back would lose the rest of the
    // user's file.
    if (cut) {
        std::fprintf(stderr, "mo6box: %s is too long to rewrite; the options menu's choices are not saved\n",
                     settings.path.c_str());
        return;
    }
    write_settings(updated_text(old, changed));
}

// The file with every [recent] section taken out (a section the user split
// in two included) and the list in force put at its end.
static std::string with_recent_section(const std::string& old)
{
    std::string text;
    Section section = Section::none;
    for (std::size_t start = 0; start < old.size();) {
        std::size_t end = old.find('\n', start);
        if (end == std::string::npos)
            end = old.size();
        const std::string line(old, start, end - start);
        start = end + 1;
        const SettingsLine parsed = parse_settings_line(line);
        // The section is updated before the test below, so the [recent] header goes along with its
        // lines, and so do comments the user wrote under it.
        if (parsed.kind == SettingsLine::Kind::header)
            section = section_named(parsed.section);
        if (section != Section::recent)
            text += line + "\n";
    }
    // The newlines at the end are cut down to one and one is added: "a\n\n\n" becomes "a\n" and
    // then "a\n\n". Without this, each save would leave one more blank line before the list.
    while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
        text.pop_back();
    if (!text.empty())
        text += "\n";
    return text + recent_section_text();
}

void remember_recent_media()
{
    if (settings.path.empty())
        return;
    struct stat st {};
    if (stat(settings.path.c_str(), &st) != 0) {
        // settings_text ends with the recent list, so a new file needs no second step.
        write_settings(settings_text());
        return;
    }
    std::string old;
    bool cut = false;
    if (!read_text(settings.path, old, cut))
        return;
    if (cut) {
        std::fprintf(stderr, "mo6box: %s is too long to rewrite; the recent media are not saved\n",
                     settings.path.c_str());
        return;
    }
    write_settings(with_recent_section(old));
}
