#include "core/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

Options options;

void print_usage(std::FILE* out)
{
    std::fputs(
        "usage: mo6box [options]\n"
        "  --help               this text\n"
        "  --version            print the version\n"
        "  --rom-dir DIR        read the six ROM images from DIR (default: .)\n"
        "  --scale N            window scale, 1..8 (default 2)\n"
        "  --fullscreen         full-screen window\n"
        "  --headless           no window, no sound, no key wait\n"
        "  --realtime           with --headless, keep the machine's 50 frames a second\n"
        "  --frames N           stop after N frames, exit status 0\n"
        "  --screenshot FILE    write the emulated screen to FILE (PNG) at exit\n"
        "  --screen-checksum    print a checksum of the screen's palette indexes at exit\n"
        "  --tape FILE          insert the K7 tape image FILE at start\n"
        "  --cart FILE          load the MEMO5 cartridge image FILE at start\n"
        "  --keys SCRIPT        scripted key presses and releases (see README)\n"
        "  --wav FILE           write the mixed sound stream to FILE\n"
        "  --bench              headless, pacing off; prints frames/s and MHz at exit\n"
        "  --dump-ram FILE      write the eight RAM banks (131072 bytes) at exit\n"
        "  --exit-on ADDR=VAL   end a headless run when VAL is stored at ADDR (hex)\n",
        out);
}

[[noreturn]] static void bad_flag(const char* message, const char* what)
{
    std::fprintf(stderr, "mo6box: %s: %s\n", message, what);
    print_usage(stderr);
    std::exit(2);
}

static long parse_number(const char* text, long low, long high, const char* flag)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < low || v > high)
        bad_flag("bad value for", flag);
    return v;
}

static long parse_hex(const char* text, long high, const char* flag)
{
    const char* p = text;
    if (*p == '$')
        ++p;
    else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 16);
    if (errno || end == p || *end || v < 0 || v > high)
        bad_flag("bad value for", flag);
    return v;
}

void parse_options(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                bad_flag("missing value for", a);
            return argv[++i];
        };
        if (!std::strcmp(a, "--help")) {
            print_usage(stdout);
            std::exit(0);
        } else if (!std::strcmp(a, "--version")) {
            std::printf("mo6box %s\n", MO6_VERSION);
            std::exit(0);
        } else if (!std::strcmp(a, "--rom-dir")) {
            options.rom_dir = value();
        } else if (!std::strcmp(a, "--scale")) {
            options.scale = static_cast<int>(parse_number(value(), 1, 8, a));
        } else if (!std::strcmp(a, "--fullscreen")) {
            options.fullscreen = true;
        } else if (!std::strcmp(a, "--headless")) {
            options.headless = true;
        } else if (!std::strcmp(a, "--realtime")) {
            options.realtime = true;
        } else if (!std::strcmp(a, "--frames")) {
            options.frames = parse_number(value(), 0, 1000000000L, a);
        } else if (!std::strcmp(a, "--screenshot")) {
            options.screenshot = value();
        } else if (!std::strcmp(a, "--screen-checksum")) {
            options.screen_checksum = true;
        } else if (!std::strcmp(a, "--tape")) {
            options.tape = value();
        } else if (!std::strcmp(a, "--cart")) {
            options.cart = value();
        } else if (!std::strcmp(a, "--keys")) {
            options.keys = value();
        } else if (!std::strcmp(a, "--wav")) {
            options.wav = value();
        } else if (!std::strcmp(a, "--bench")) {
            options.bench = options.headless = true;
        } else if (!std::strcmp(a, "--dump-ram")) {
            options.dump_ram = value();
        } else if (!std::strcmp(a, "--exit-on")) {
            const char* v = value();
            const char* eq = std::strchr(v, '=');
            if (!eq)
                bad_flag("expected ADDR=VALUE for", a);
            const std::string address(v, eq);
            options.exit_address = static_cast<std::uint16_t>(parse_hex(address.c_str(), 0xFFFF, a));
            options.exit_value = static_cast<std::uint8_t>(parse_hex(eq + 1, 0xFF, a));
            options.exit_on = true;
        } else {
            bad_flag("unknown option", a);
        }
    }
}
