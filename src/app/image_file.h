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

// Where the tape chooser starts and what it last returned: "./k7/" when that
// directory exists at the first opening, else ".".
extern PathBuffer tape_path;
// Where the cartridge chooser starts: "./memo5/" when that directory exists
// at the first load, else "."; then the last path chosen.
extern PathBuffer cartridge_path;

// Takes the inserted tape out, if any, then reads path whole; with a file
// that cannot be read no tape is inserted, the old one stays out, and the
// result is false (errno set). The next bit served is the new tape's first.
bool insert_tape(const char* path);

// The first 8192 bytes of the file into the cartridge (0xFF past the end of
// a short file). False, with the bank untouched, when the file cannot be
// opened. Asks for a redraw either way.
bool load_memo5_file(const char* path);
