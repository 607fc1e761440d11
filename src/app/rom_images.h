#pragma once
// Where the six ROM images come from. The machine's own firmware is the
// user's; a free firmware of ours comes with the program. With --rom-dir only
// that directory counts; otherwise the first directory holding all six is
// used (the current one, the user's own ROM directory, the free firmware), so
// a set is never mixed from two places.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct RomImageFile {
    const char* name;
    std::uint32_t bytes;  // read from the file; a shorter file leaves 0xFF
};

inline constexpr std::array<RomImageFile, 6> rom_image_files = {{
    {"b128.bin", 16384},
    {"extramon.bin", 16384},
    {"b01.bin", 12288},
    {"prefs.bin", 12288},
    {"mon_0.bin", 4096},
    {"mon_1.bin", 4096},
}};

// The CRC-32 of each image as it was loaded (a short one with its 0xFF
// fill), in the order of rom_image_files; 0 until the images are loaded.
// Snapshots record them, so that one loaded over other images can say so.
extern std::array<std::uint32_t, rom_image_files.size()> rom_image_crcs;

struct RomDirectory {
    std::string path;
    const char* role;  // how it came to be searched, for messages
};

// The directories searched, in order: the --rom-dir one alone, else the
// current directory, $XDG_DATA_HOME/mo6box/roms (~/.local/share/...), and
// the free firmware beside the program, installed with it, or in the data
// directory it was built for.
std::vector<RomDirectory> rom_directories();

// The directory to load: the first that holds all six images as regular
// files, else the first searched (whose loading then fails).
// `complete` tells which.
struct RomChoice {
    std::string dir;
    bool complete;
};
RomChoice choose_rom_dir();

// Size of an image in a directory, or one of the two codes below.
constexpr long rom_image_missing = -1, rom_image_not_regular = -2;
long rom_image_size(const std::string& dir, const RomImageFile& image);

// The path of an image in a directory ("." gives the bare name).
std::string rom_image_path(const std::string& dir, const RomImageFile& image);

// The English account after the missing-image message: every missing or
// wrong-size image of each directory searched, the sizes expected, and how to
// run on the free firmware.
void explain_missing_rom_images(std::FILE* out);

// The demo tape and cartridge's folder: beside the program (the build tree's
// media/, or share/mo6box/media of its prefix), else the one the install
// names; empty when none exists.
std::string demo_media_dir();
