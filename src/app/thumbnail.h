#pragma once
// The small picture a snapshot carries so that a list of saves can show
// what each one held: the screen shrunk to 80 x 50, each pixel the colour
// most of its block shows, in a colour table of its own (so it shows right
// whatever palette is live when it is looked at).
#include <cstdint>
#include <vector>

#include "video/surfaces.h"

struct SnapshotWriter;
struct SnapshotReader;

constexpr int thumbnail_width = 80, thumbnail_height = 50;
// What a reader takes at most; larger is a damaged file.
constexpr int thumbnail_width_limit = 160, thumbnail_height_limit = 100, thumbnail_colour_limit = 256;

struct Thumbnail {
    int width = 0, height = 0;          // 0 x 0: no picture
    std::vector<PcColour> colours;      // 6-bit components, as the PC palette's
    std::vector<std::uint8_t> pixels;   // width * height indexes into colours, row by row
    bool empty() const { return width == 0; }
};

// The picture shown now (the 320 x 200 or the 640 x 480 surface, through
// the live palette).
Thumbnail picture_thumbnail();

// As a snapshot section: width and height (16 bits each, both 0 for none),
// the number of colours (16 bits, 1 to 256), R, G, B of each (0..63), then
// the indexes. The reader checks the sizes before it takes the pixels and
// marks the section bad on any value out of range.
void write_thumbnail(SnapshotWriter& w, const Thumbnail& t);
Thumbnail read_thumbnail(SnapshotReader& r);
