#pragma once
// Tape and cartridge images on disk: plain byte streams with no header, read
// only. Both choosers keep their path in a bounded buffer for the whole run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr std::size_t path_size = 1024;
using PathBuffer = std::array<char, path_size>;

// Moves whenever a tape or a cartridge goes in or a tape comes out: what
// the machine did before belongs with another medium, and the rewind ring
// starts anew.
extern std::uint32_t media_changes;

// Opens path for binary reading; nullptr (errno set) when it cannot be opened
// or is not a regular file (a directory, which fopen accepts on Linux and
// then fails every read, or a FIFO, which would hang the first read).
std::FILE* open_image(const char* path);

// A chosen image that cannot be used leaves the machine as the chooser's
// rule says; the error stream is told which file and why.
void report_unusable_image(const char* what, const char* path, int error);
// Also given the report's line, when set: the window shows it on the picture.
extern void (*unusable_image_reported)(const std::string& line);

// Reads the whole image into bytes; false (errno set) when it cannot be
// opened or read, or holds more than limit bytes (EFBIG).
bool read_image(const char* path, std::size_t limit, std::vector<std::uint8_t>& bytes);

// The file name without its directories and its last extension ("demo" for
// "media/demo.k7"): what quick saves are named after.
std::string image_base_name(const char* path);

// The chooser's start, set at its first use in a run: dir followed by "/"
// when dir is an existing directory, else "." (the current directory).
void set_default_path(PathBuffer& path, const char* dir);

// Copies a path given on the command line into the chooser's buffer, so that
// the chooser starts from it as from a choice; too long a path is not kept.
void remember_path(PathBuffer& path, const char* chosen);
