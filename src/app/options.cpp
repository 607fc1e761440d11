#include "app/options.h"

#include <getopt.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/hotkeys.h"
#include "app/session.h"
#include "app/text.h"

Options options;

bool read_decimal(const char* text, long low, long high, long& value)
{
    long v = 0;
    if (!*text)
        return false;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
        if (v > high)
            return false;
    }
    if (v < low)
        return false;
    value = v;
    return true;
}

bool read_hex(const char* text, long high, long& value)
{
    const char* p = text;
    if (*p == '$')
        ++p;
    else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    if (!*p)
        return false;
    long v = 0;
    for (; *p; ++p) {
        const int d = hex_digit(*p);
        if (d < 0)
            return false;
        v = v * 16 + d;
        if (v > high)
            return false;
    }
    value = v;
    return true;
}

// A flag's effect. Returns nullptr when the value was taken, else what the
// value should have been.
using Apply = const char* (*)(const char* value);

struct Flag {
    const char* name;
    const char* value_name;  // nullptr: the flag takes no value
    const char* help;
    Apply apply;
};

static const char* take_path(std::string& field, const char* value)
{
    if (!*value)
        return "a file name";
    field = value;
    return nullptr;
}

const char* take_scale(const char* v)
{
    long n = 0;
    if (!read_decimal(v, 1, 8, n))
        return "a whole number from 1 to 8";
    options.scale = static_cast<int>(n);
    return nullptr;
}

const char* take_speed(const char* v)
{
    if (!std::strcmp(v, "exact") || !std::strcmp(v, "fast")) {
        options.fast = v[0] == 'f';
        return nullptr;
    }
    return "exact or fast";
}

const char* take_sound(const char* v)
{
    if (!std::strcmp(v, "on") || !std::strcmp(v, "off")) {
        options.sound = v[1] == 'n';
        return nullptr;
    }
    return "on or off";
}

const char* take_fast_tape(const char* v)
{
    if (!std::strcmp(v, "on") || !std::strcmp(v, "off")) {
        options.fast_tape = v[1] == 'n';
        return nullptr;
    }
    return "on or off";
}

const char* take_volume(const char* v)
{
    long n = 0;
    if (!read_decimal(v, 0, 100, n))
        return "a whole number from 0 to 100";
    options.volume = static_cast<int>(n);
    return nullptr;
}

const char* take_language(const char* v)
{
    if (std::strcmp(v, "fr") != 0 && std::strcmp(v, "en") != 0)
        return "fr or en";
    options.language = v;
    return nullptr;
}

bool menus_in_english()
{
    if (!options.language.empty())
        return options.language == "en";
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = std::getenv(name);
        if (locale && *locale)
            break;
    }
    if (!locale || !*locale)
        return false;
    const std::string l = locale;
    if (l == "C" || l == "POSIX" || l.rfind("C.", 0) == 0 || l.rfind("fr", 0) == 0)
        return false;
    return true;
}

const char* take_rom_dir(const char* v)
{
    if (!*v)
        return "a directory";
    options.rom_dir = v;
    return nullptr;
}

static const char* take_exit_on(const char* value)
{
    constexpr const char* expected = "ADDR=VALUE in hex, ADDR up to FFFF, VALUE up to FF";
    const char* eq = std::strchr(value, '=');
    if (!eq)
        return expected;
    const std::string address(value, eq);
    long a = 0, v = 0;
    if (!read_hex(address.c_str(), 0xFFFF, a) || !read_hex(eq + 1, 0xFF, v))
        return expected;
    options.exit_address = static_cast<std::uint16_t>(a);
    options.exit_value = static_cast<std::uint8_t>(v);
    options.exit_on = true;
    return nullptr;
}

static const Flag flags[] = {
    {"help", nullptr, "this text (also -h)", nullptr},
    {"version", nullptr, "print the version", nullptr},
    {"rom-dir", "DIR", "read the six ROM images from DIR only (default: searched, below)",
     [](const char* v) {
         options.rom_dir_from = "--rom-dir";
         return take_rom_dir(v);
     }},
    {"scale", "N", "window scale, 1..8 (default 2)", take_scale},
    {"fullscreen", nullptr, "full-screen window",
     [](const char*) {
         options.fullscreen = true;
         return static_cast<const char*>(nullptr);
     }},
    {"windowed", nullptr, "in a window, whatever the settings say",
     [](const char*) {
         options.fullscreen = false;
         return static_cast<const char*>(nullptr);
     }},
    {"speed", "exact|fast", "the machine's own speed, or as fast as possible (window)", take_speed},
    {"sound", "on|off", "start with sound on or off (window)", take_sound},
    {"volume", "N", "the loudness of the sound played, 0..100 (default 100)", take_volume},
    {"fast-tape", "on|off", "run as fast as possible while a tape is read (default on)", take_fast_tape},
    {"language", "fr|en", "the menus in French or English (default: by the locale)", take_language},
    {"headless", nullptr, "no window, no sound, no key wait",
     [](const char*) {
         options.headless = true;
         return static_cast<const char*>(nullptr);
     }},
    {"realtime", nullptr, "with --headless, keep the machine's 50 frames a second",
     [](const char*) {
         options.realtime = true;
         return static_cast<const char*>(nullptr);
     }},
    {"frames", "N", "stop after N frames, exit status 0",
     [](const char* v) {
         long n = 0;
         if (!read_decimal(v, 0, 1000000000L, n))
             return "a whole number from 0 to 1000000000";
         options.frames = n;
         return static_cast<const char*>(nullptr);
     }},
    {"screenshot", "FILE", "write the emulated screen to FILE (PNG) at exit",
     [](const char* v) {
         // PNG is the one format written: a name asking for another image
         // format would hold data its readers refuse. Other names
         // (/dev/stdout, a pipe, shot.1) are taken as they are.
         static constexpr const char* other_formats[] = {".jpg", ".jpeg", ".gif", ".bmp", ".tif", ".tiff",
                                                         ".webp", ".ppm", ".pgm", ".pnm", ".tga", ".pcx",
                                                         ".ico", ".avif", ".heic", ".jxl", ".svg"};
         const char* base = std::strrchr(v, '/');
         base = base ? base + 1 : v;
         const char* dot = std::strrchr(base, '.');
         for (const char* format : other_formats)
             if (dot && dot != base && strcasecmp(dot, format) == 0)
                 return "a PNG file name, ending in .png";
         return take_path(options.screenshot, v);
     }},
    {"screen-checksum", nullptr, "print a checksum of the screen's palette indexes at exit",
     [](const char*) {
         options.screen_checksum = true;
         return static_cast<const char*>(nullptr);
     }},
    {"tape", "FILE", "insert the K7 tape image FILE at start",
     [](const char* v) { return take_path(options.tape, v); }},
    {"cart", "FILE", "load the MEMO5 cartridge image FILE at start",
     [](const char* v) { return take_path(options.cart, v); }},
    {"load-state", "FILE", "restore the snapshot FILE (.m6s) at start",
     [](const char* v) { return take_path(options.load_state, v); }},
    {"save-state", "FILE", "write a snapshot to FILE at exit",
     [](const char* v) { return take_path(options.save_state, v); }},
    {"record-keys", "FILE", "write the keys pressed as a --keys script to FILE",
     [](const char* v) { return take_path(options.record_keys, v); }},
    {"keys", "SCRIPT", "scripted key presses and releases (see README)",
     [](const char* v) { return take_path(options.keys, v); }},
    {"type", "TEXT", "type TEXT once the machine reads its keyboard (\\n: Enter)",
     [](const char* v) {
         if (!*v)
             return "some text";
         options.type_text = v;
         return static_cast<const char*>(nullptr);
     }},
    {"type-file", "FILE", "type the lines of FILE the same way",
     [](const char* v) { return take_path(options.type_file, v); }},
    {"console-log", "FILE", "write each screen the debugger shows to FILE as text",
     [](const char* v) { return take_path(options.console_log, v); }},
    {"wav", "FILE", "write the mixed sound stream to FILE",
     [](const char* v) { return take_path(options.wav, v); }},
    {"bench", nullptr, "headless, pacing off; prints frames/s and MHz at exit",
     [](const char*) {
         options.bench = options.headless = true;
         return static_cast<const char*>(nullptr);
     }},
    {"dump-ram", "FILE", "write the eight RAM banks (131072 bytes) at exit",
     [](const char* v) { return take_path(options.dump_ram, v); }},
    {"exit-on", "ADDR=VAL", "end a headless run when VAL is stored at ADDR (hex)", take_exit_on},
    {"symbols", "FILE", "load the symbols of FILE (mo6asm --symbols) for the debugger",
     [](const char* v) { return take_path(options.symbols, v); }},
    {"break", "POINT", "stop at POINT: ADDR, a name, or a line as the debugger's k takes",
     [](const char* v) {
         if (!*v)
             return "an address, a name or a breakpoint line";
         options.breaks.emplace_back(v);
         return static_cast<const char*>(nullptr);
     }},
    {"break-action", "WHAT", "headless, at the first hit: dump, exit (status 4) or console",
     [](const char* v) {
         static constexpr const char* actions[] = {"dump", "exit", "console"};
         for (int k = 0; k < 3; ++k)
             if (!std::strcmp(v, actions[k])) {
                 options.break_action = k;
                 return static_cast<const char*>(nullptr);
             }
         return "dump, exit or console";
     }},
    {"trace", "FILE", "write one line per instruction run to FILE (cut at 64 MB)",
     [](const char* v) { return take_path(options.trace, v); }},
    {"trace-frames", "A-B", "trace frames A to B only (B may be left out: to the end)",
     [](const char* v) {
         // A-B, A- (to the end) or A (that frame alone).
         const char* dash = std::strchr(v, '-');
         const std::string first = dash ? std::string(v, dash) : std::string(v);
         long a = 0, b = -1;
         if (!read_decimal(first.c_str(), 0, largest_frame, a))
             return "A-B, frame numbers with B not below A";
         if (!dash)
             b = a;
         else if (dash[1] && !read_decimal(dash + 1, a, largest_frame, b))
             return "A-B, frame numbers with B not below A";
         options.trace_first = a;
         options.trace_last = b;
         return static_cast<const char*>(nullptr);
     }},
    {"debug-traps", nullptr, "a store to $A7FF stops in the debugger, showing the value",
     [](const char*) {
         options.debug_traps = true;
         return static_cast<const char*>(nullptr);
     }},
    {"print-keys", nullptr, "print each MO6 key's PC key (remap.key included) and the emulator's keys",
     [](const char*) {
         options.print_keys = true;
         return static_cast<const char*>(nullptr);
     }},
    {"watch", nullptr, "insert the cartridge or tape again, and reset, when it changes on disk",
     [](const char*) {
         options.watch = true;
         return static_cast<const char*>(nullptr);
     }},
};

constexpr int flag_count = static_cast<int>(sizeof flags / sizeof flags[0]);
// getopt_long's codes for the long flags, clear of every short option letter.
constexpr int first_flag_code = 256;

void print_usage(std::FILE* out)
{
    std::fputs("usage: mo6box [options] [FILE.k7] [FILE.m5] [FILE.m6s]\n", out);
    for (const Flag& f : flags) {
        std::string left = std::string("--") + f.name;
        if (f.value_name)
            left += std::string(" ") + f.value_name;
        std::fprintf(out, "  %-20s %s\n", left.c_str(), f.help);
    }
    std::fputs(
        "A file named without a flag is taken by its extension: .k7 a tape, .m5 a\n"
        "cartridge, .m6s a snapshot. Values go as --flag VALUE or --flag=VALUE; -- ends\n"
        "the flags.\n"
        "\n"
        "Keys in the window:\n",
        out);
    // The menu keys are the machine's own; the rest are the emulator's, as
    // the settings file bound them.
    static constexpr const char* menu_keys[][2] = {
        {"Escape", "main menu (tapes, cartridges, options, quit)"},
        {"F9", "options menu (speed, sound, fast tape, volume, resets)"},
        {"F10", "debugger"},
    };
    for (const auto& [keys, what] : menu_keys)
        std::fprintf(out, "  %-21s%s\n", keys, what);
    std::fputs(hotkey_help().c_str(), out);
    std::fputs(
        "\n"
        "ROM images: b128.bin and extramon.bin (16384 bytes), b01.bin and prefs.bin\n"
        "(12288 bytes), mon_0.bin and mon_1.bin (4096 bytes). Without --rom-dir they are\n"
        "read from the first directory that holds all six: the current directory, then\n"
        "$XDG_DATA_HOME/mo6box/roms (default ~/.local/share/mo6box/roms), then the free\n"
        "firmware installed with mo6box.\n",
        out);
}

[[noreturn]] static void bad_flag(const std::string& line)
{
    // One line: the fifty of the usage would push the reason off the screen.
    std::fprintf(stderr, "mo6box: %s; try --help\n", line.c_str());
    std::exit(2);
}

// A value quoted in a message: at most a few dozen characters of it.
static std::string quoted(const char* text)
{
    std::string s(text, strnlen(text, 48));
    if (text[s.size()])
        s += "...";
    return "\"" + s + "\"";
}

static bool has_extension(const char* path, const char* extension)
{
    const std::size_t n = std::strlen(path), e = std::strlen(extension);
    return n > e && strcasecmp(path + n - e, extension) == 0;
}

// A word that is not a flag: a tape, a cartridge or a snapshot by its
// extension. Each may be given once, by its flag or by a word.
static void take_media_word(const char* word)
{
    struct Media {
        const char* extension;
        const char* what;
        std::string* field;
    };
    const Media media[] = {
        {".k7", "tape", &options.tape},
        {".m5", "cartridge", &options.cart},
        {".m6s", "snapshot", &options.load_state},
    };
    for (const Media& m : media) {
        if (!has_extension(word, m.extension))
            continue;
        if (!m.field->empty())
            bad_flag(std::string("more than one ") + m.what + ": " + quoted(word));
        *m.field = word;
        return;
    }
    bad_flag("not a tape (.k7), cartridge (.m5) or snapshot (.m6s): " + quoted(word));
}

void parse_options(int argc, char** argv)
{
    std::vector<option> table;
    for (int i = 0; i < flag_count; ++i)
        table.push_back({flags[i].name, flags[i].value_name ? required_argument : no_argument, nullptr,
                         first_flag_code + i});
    table.push_back({nullptr, 0, nullptr, 0});
    opterr = 0;  // our own one-line messages
    optind = 0;  // a fresh scan, for every call
    // --help and --version answer only once every word has been read, so a
    // bad one beside them is still an error.
    bool help = false, version = false;
    for (;;) {
        const int code = getopt_long(argc, argv, ":h", table.data(), nullptr);
        if (code == -1)
            break;
        const Flag* flag = code >= first_flag_code ? &flags[code - first_flag_code] : nullptr;
        const bool known_flag = optopt >= first_flag_code && optopt < first_flag_code + flag_count;
        if (code == ':')
            bad_flag(std::string("missing value for ") +
                     (known_flag ? std::string("--") + flags[optopt - first_flag_code].name : "-h"));
        if (code == '?') {
            if (known_flag)
                bad_flag(std::string("--") + flags[optopt - first_flag_code].name + " takes no value");
            if (optopt)
                bad_flag(std::string("unknown option -") + static_cast<char>(optopt));
            bad_flag("unknown or ambiguous option " + quoted(argv[optind - 1]));
        }
        if (code == 'h' || !std::strcmp(flag->name, "help")) {
            help = true;
            continue;
        }
        if (!std::strcmp(flag->name, "version")) {
            version = true;
            continue;
        }
        if (const char* expected = flag->apply(optarg))
            bad_flag(std::string("bad value for --") + flag->name + ": " + quoted(optarg) + " (expected " +
                     expected + ")");
    }
    for (int i = optind; i < argc; ++i)
        take_media_word(argv[i]);
    if (help) {
        print_usage(stdout);
        std::exit(0);
    }
    if (version) {
        std::printf("mo6box %s\n", MO6_VERSION);
        std::exit(0);
    }
}
