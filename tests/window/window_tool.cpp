// Helper of the window tests. "window_tool buzzer-roms DIR" writes the six
// ROM images of a machine whose monitor toggles the buzzer every 1997
// cycles; "window_tool input-roms DIR" those of one whose monitor waits for
// the N key, then joystick 0's down line, then the left mouse button, and
// stores 0x42 at 0x2000, its border red, then green, then blue; "window_tool freq FILE.wav" prints the tone's
// frequency in the first channel
// of a PCM file (8 or 16 bits), from its rising crossings of the middle, and
// the longest time in ms between two crossings (a gap in the sound);
// "window_tool span FILE.wav" the distance between its lowest and highest
// sample, in the file's own units.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The buzzer: DDRB := 01, CRB := 04, then EORA #1 / STA $A7C1 every
// 13 + 8 * 248 cycles.
static const std::vector<unsigned char> buzzer_program = {
    0x86, 0x01, 0xB7, 0xA7, 0xC1, 0x86, 0x04, 0xB7, 0xA7, 0xC3, 0x4F, 0x88, 0x01,
    0xB7, 0xA7, 0xC1, 0x8E, 0x00, 248,  0x30, 0x1F, 0x26, 0xFC, 0x20, 0xF2,
};

// The border changes colour as each step is done, for the tests to wait on.
static const std::vector<unsigned char> input_program = {
    0x86, 0x04, 0xB7, 0xA7, 0xC2,              // CRA := 04
    0x86, 0x20, 0xB7, 0xA7, 0xC0,              // ORA := 20: monitor bank 0 kept
    0x7F, 0xA7, 0xDB,                          // palette pointer := 0
    0x86, 0x0F, 0xB7, 0xA7, 0xDA, 0x7F, 0xA7, 0xDA,  // colour 0 red
    0x86, 0xF0, 0xB7, 0xA7, 0xDA, 0x7F, 0xA7, 0xDA,  // colour 1 green
    0x7F, 0xA7, 0xDA, 0x86, 0x0F, 0xB7, 0xA7, 0xDA,  // colour 2 blue
    0x86, 0x7E, 0xB7, 0xA7, 0xC1,              // DDRB := 7E: the key number lines
    0x86, 0x04, 0xB7, 0xA7, 0xC3,              // CRB := 04
    0x86, 0x00, 0xB7, 0xA7, 0xC1,              // key 0x00, N
    0xB6, 0xA7, 0xC1, 0x2B, 0xFB,              // until the key line is low
    0x86, 0x01, 0xB7, 0xA7, 0xDD,              // border 1
    0xB6, 0xA7, 0xCC, 0x85, 0x02, 0x26, 0xF9,  // until joystick 0 down
    0x86, 0x02, 0xB7, 0xA7, 0xDD,              // border 2
    0xB6, 0xA7, 0xCC, 0x85, 0x01, 0x26, 0xF9,  // until the left button
    0x86, 0x42, 0xB7, 0x20, 0x00,              // 0x2000 := 42
    0x20, 0xFE,
};

static int write_roms(const std::string& dir, const std::vector<unsigned char>& program)
{
    const std::pair<const char*, std::size_t> files[] = {
        {"b128.bin", 16384},  {"extramon.bin", 16384}, {"b01.bin", 12288},
        {"prefs.bin", 12288}, {"mon_0.bin", 4096},     {"mon_1.bin", 4096},
    };
    for (auto [name, size] : files) {
        std::vector<char> image(size, static_cast<char>(0xFF));
        if (!std::strcmp(name, "mon_0.bin")) {
            std::fill(image.begin(), image.end(), 0x12);
            std::copy(program.begin(), program.end(), image.begin());
            image[0xFFE] = static_cast<char>(0xF0);
            image[0xFFF] = 0x00;
        }
        std::ofstream(dir + "/" + name, std::ios::binary)
            .write(image.data(), static_cast<std::streamsize>(size));
    }
    return 0;
}

// The first channel's samples after the first half second (the voice starts
// on a silent buffer), centred on 0, and the file's rate; false when it is
// no WAV file. 16-bit samples are taken as unsigned: the library's ALSA
// driver plays its mixer's unsigned samples, which ALSA's file plugin writes
// as they come under its PCM header (read as signed, a sound that crosses
// the middle would wrap round).
static bool read_samples(const char* path, std::vector<int>& s, long& rate)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
        std::fprintf(stderr, "window_tool: %s is no WAV file\n", path);
        return false;
    }
    auto u16 = [&](std::size_t at) { return b[at] | b[at + 1] << 8; };
    const int channels = u16(22), bits = u16(34);
    rate = u16(24) | static_cast<long>(u16(26)) << 16;
    const std::size_t step = static_cast<std::size_t>(channels * bits / 8);
    for (std::size_t at = 44 + static_cast<std::size_t>(rate / 2) * step; at + step <= b.size(); at += step)
        s.push_back(bits == 8 ? b[at] - 128 : u16(at) - 32768);
    return true;
}

static int print_span(const char* path)
{
    std::vector<int> s;
    long rate = 0;
    if (!read_samples(path, s, rate))
        return 1;
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    std::printf("%d\n", s.empty() ? 0 : *hi - *lo);
    return 0;
}

static int print_frequency(const char* path)
{
    std::vector<int> s;
    long rate = 0;
    if (!read_samples(path, s, rate))
        return 1;
    if (s.size() < 2) {
        std::printf("0 0\n");
        return 0;
    }
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    const double middle = (*lo + *hi) / 2.0;
    long first = -1, last = -1, crossings = 0, longest = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < middle && s[i] >= middle) {
            if (first < 0)
                first = static_cast<long>(i);
            else {
                ++crossings;
                longest = std::max(longest, static_cast<long>(i) - last);
            }
            last = static_cast<long>(i);
        }
    std::printf("%.1f %.1f\n", crossings > 0 ? crossings * static_cast<double>(rate) / (last - first) : 0.0,
                longest * 1000.0 / static_cast<double>(rate));
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && !std::strcmp(argv[1], "buzzer-roms"))
        return write_roms(argv[2], buzzer_program);
    if (argc == 3 && !std::strcmp(argv[1], "input-roms"))
        return write_roms(argv[2], input_program);
    if (argc == 3 && !std::strcmp(argv[1], "freq"))
        return print_frequency(argv[2]);
    if (argc == 3 && !std::strcmp(argv[1], "span"))
        return print_span(argv[2]);
    std::fprintf(stderr, "usage: window_tool buzzer-roms DIR | input-roms DIR | freq FILE.wav | span FILE.wav\n");
    return 2;
}
