#pragma once
// Snapshots: the machine's whole state as one value, written to a file or
// kept in memory (rewind). A snapshot is a header (magic, format version,
// machine name), named length-prefixed sections (one per subsystem's state
// struct), and a CRC-32 of everything before it; docs/snapshot.md gives the
// layout. Loading checks every byte before it touches the machine: a file it
// refuses leaves the running machine exactly as it was.
#include <cstdint>
#include <string>
#include <vector>

struct Thumbnail;

constexpr std::uint32_t snapshot_version = 3;
// No snapshot of this machine comes near: refused before it is read.
constexpr std::size_t snapshot_size_limit = 64u << 20;

// The machine as it stands between two frames. Without media the tape's
// image is left out (its position is kept): rewind keeps the tape in place.
// Unsealed, the checksum is left 0: the rewind ring, which never leaves
// memory, spares itself the sum of 150 KB every few frames.
void capture_snapshot(std::vector<std::uint8_t>& out, bool with_media = true, bool sealed = true);

// Checks bytes whole, then puts the machine in the state they hold and
// brings the picture, the palette, sound and pacing back in step. On a
// refusal, error holds the problem ("bad checksum") and nothing changed.
bool restore_snapshot(const std::vector<std::uint8_t>& bytes, std::string& error, bool sealed = true);

// The same through a file; error reads "FILE: problem". A loaded file
// empties the rewind ring: what it holds is another timeline.
bool save_snapshot(const std::string& path, std::string& error);
bool load_snapshot(const std::string& path, std::string& error);

// The ROM images (names joined by ", ") whose contents differ from those the
// last restored snapshot was made with; empty when all match, or when the
// file is of version 1, which did not record them.
const std::string& snapshot_other_rom_images();

// The picture a snapshot file was saved with, without loading it: its
// header, directory and checksum checked as a load would. A file of a
// version before thumbnails, or saved from memory, gives an empty one.
bool snapshot_thumbnail(const std::vector<std::uint8_t>& bytes, Thumbnail& thumbnail, std::string& error);
