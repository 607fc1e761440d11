// The picture a snapshot carries: the screen shrunk to the commonest colour
// of each block, written and read back through a file, absent from files of
// the versions before it, and a damaged one refused before its pixels are
// read, the machine untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "app/frame_loop.h"
#include "app/snapshot.h"
#include "app/snapshot_sections.h"
#include "app/thumbnail.h"
#include "snapshot_bytes.h"
#include "support.h"
#include "video/render.h"
#include "video/surfaces.h"

namespace {

// The thumbnail section's bytes replaced by payload, the file sealed again.
Bytes with_thumb_section(Bytes b, const Bytes& payload)
{
    const std::size_t at = find_section(b, "thumb");
    const auto start = b.begin() + static_cast<long>(at + 12);
    b.erase(start, start + le32(b, at + 8));
    b.insert(b.begin() + static_cast<long>(at + 12), payload.begin(), payload.end());
    put32(b, at + 8, static_cast<std::uint32_t>(payload.size()));
    reseal(b);
    return b;
}

// A section as a writer would make it: width, height, colour count, the
// colours (all grey 10), the pixels (all index 0).
Bytes thumb_payload(std::uint32_t width, std::uint32_t height, std::uint32_t colours)
{
    Bytes p;
    SnapshotWriter w{p};
    w.u16(width);
    w.u16(height);
    w.u16(colours);
    for (std::uint32_t i = 0; i < colours * 3; ++i)
        w.u8(10);
    p.resize(p.size() + width * height);
    return p;
}

constexpr PcColour ground{0, 0, 40}, ink{63, 63, 63}, red{50, 0, 0};

// The 320 x 200 picture in palette entries 1 (ground), 2 (ink) and 3 (red):
// the first 4 x 4 block mostly ink, the second with one red pixel only, the
// lower right quarter red.
void draw_picture()
{
    fresh_machine();
    screen_kind = ScreenKind::Vga;
    set_pc_colour(1, ground);
    set_pc_colour(2, ink);
    set_pc_colour(3, red);
    std::uint8_t* pixels = picture_pixels(ScreenKind::Vga);
    std::fill(pixels, pixels + vga_width * vga_height, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[y * vga_width + x] = (x + y) % 4 == 3 ? 1 : 2;  // 12 of 16 ink
    pixels[1 * vga_width + 6] = 3;
    for (int y = 100; y < 200; ++y)
        for (int x = 160; x < 320; ++x)
            pixels[y * vga_width + x] = 3;
}

PcColour colour_at(const Thumbnail& t, int x, int y) { return t.colours[t.pixels[y * t.width + x]]; }

}  // namespace

TEST(Thumbnail, EachPixelIsTheCommonestColourOfItsBlock)
{
    draw_picture();
    const Thumbnail t = picture_thumbnail();
    ASSERT_EQ(t.width, 80);
    ASSERT_EQ(t.height, 50);
    EXPECT_EQ(colour_at(t, 0, 0), ink);
    EXPECT_EQ(colour_at(t, 1, 0), ground) << "one red pixel in sixteen is not the block's colour";
    EXPECT_EQ(colour_at(t, 40, 25), red);
    EXPECT_EQ(colour_at(t, 79, 49), red);
    EXPECT_EQ(colour_at(t, 39, 24), ground);
    EXPECT_EQ(t.colours.size(), 3u) << "one entry per colour shown";

    // The 80-column screen is shrunk from its own surface.
    screen_kind = ScreenKind::Wide;
    std::uint8_t* wide_pixels = picture_pixels(ScreenKind::Wide);
    std::fill(wide_pixels, wide_pixels + wide_width * wide_height, 3);
    const Thumbnail wide = picture_thumbnail();
    screen_kind = ScreenKind::Vga;
    ASSERT_EQ(wide.colours.size(), 1u);
    EXPECT_EQ(wide.colours[0], red);
}

TEST(Thumbnail, ComesBackFromTheSnapshotFileAndTheRewindRingKeepsNone)
{
    draw_picture();
    const std::string path = temp_dir() + "/pictured.m6s";
    std::string error;
    ASSERT_TRUE(save_snapshot(path, error)) << error;
    const std::string text = read_file(path);
    const Bytes file(text.begin(), text.end());
    Thumbnail read;
    ASSERT_TRUE(snapshot_thumbnail(file, read, error)) << error;
    const Thumbnail shown = picture_thumbnail();
    EXPECT_EQ(read.width, shown.width);
    EXPECT_EQ(read.height, shown.height);
    EXPECT_EQ(read.colours, shown.colours);
    EXPECT_EQ(read.pixels, shown.pixels);
    ASSERT_TRUE(load_snapshot(path, error)) << error;

    // Kept in memory, unsealed, a snapshot spares itself the picture.
    Bytes in_memory;
    capture_snapshot(in_memory, false, false);
    const std::size_t at = find_section(in_memory, "thumb");
    ASSERT_LT(at, in_memory.size());
    EXPECT_EQ(le32(in_memory, at + 8), 4u) << "width and height 0, nothing else";
    EXPECT_TRUE(restore_snapshot(in_memory, error, false)) << error;
}

// A file of the version before thumbnails: no such section, and it loads.
TEST(Thumbnail, AFileOfAnEarlierVersionHasNoneAndStillLoads)
{
    draw_picture();
    Bytes older;
    capture_with(snapshot_sections(), 2, older);
    EXPECT_EQ(find_section(older, "thumb"), older.size());
    std::string error;
    Thumbnail t;
    t.width = 1;
    EXPECT_TRUE(snapshot_thumbnail(older, t, error)) << error;
    EXPECT_TRUE(t.empty());
    EXPECT_TRUE(restore_snapshot(older, error)) << error;

    // Of this version, the section must be there.
    Bytes lacking;
    capture_snapshot(lacking);
    const std::size_t at = find_section(lacking, "thumb");
    lacking.erase(lacking.begin() + static_cast<long>(at), lacking.begin() + static_cast<long>(at + 12 + le32(lacking, at + 8)));
    put32(lacking, 20, le32(lacking, 20) - 1);
    reseal(lacking);
    EXPECT_FALSE(restore_snapshot(lacking, error));
    EXPECT_EQ(error, "missing section \"thumb\"");
}

TEST(Thumbnail, ADamagedSectionIsRefusedAndTheMachineUnchanged)
{
    draw_picture();
    Bytes good;
    capture_snapshot(good);
    struct Case {
        const char* what;
        std::function<Bytes()> payload;
    };
    const Case cases[] = {
        {"wider than the limit", [] { return thumb_payload(161, 50, 1); }},
        {"taller than the limit", [] { return thumb_payload(80, 101, 1); }},
        // Refused on its sizes alone: 4 GB of pixels are never asked for.
        {"sides of 65535 and nothing after", [] { return Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 10, 10, 10}; }},
        {"one side 0", [] { return thumb_payload(0, 50, 1); }},
        {"no colour", [] { return thumb_payload(80, 50, 0); }},
        {"more colours than a palette", [] { return thumb_payload(80, 50, 257); }},
        {"a colour past 63", [] { Bytes p = thumb_payload(80, 50, 2); p[6 + 4] = 64; return p; }},
        {"a pixel past the colours", [] { Bytes p = thumb_payload(80, 50, 2); p.back() = 2; return p; }},
        {"pixels cut short", [] { Bytes p = thumb_payload(80, 50, 1); p.pop_back(); return p; }},
        {"a byte after the pixels", [] { Bytes p = thumb_payload(80, 50, 1); p.push_back(0); return p; }},
        {"no sizes", [] { return Bytes{0, 0, 0}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bad = with_thumb_section(good, c.payload());
        for (int i = 0; i < 2; ++i)
            run_frame();
        Bytes before;
        capture_snapshot(before);
        std::string error;
        EXPECT_FALSE(restore_snapshot(bad, error));
        EXPECT_EQ(error, "section \"thumb\" is damaged");
        Bytes after;
        capture_snapshot(after);
        EXPECT_TRUE(after == before) << "a refused file changed the machine";
        Thumbnail t;
        EXPECT_FALSE(snapshot_thumbnail(bad, t, error));
        EXPECT_TRUE(t.empty());
    }

    // The largest a reader takes, and every colour a palette has.
    Bytes largest = thumb_payload(160, 100, 256);
    largest.back() = 255;
    std::string error;
    Thumbnail t;
    ASSERT_TRUE(snapshot_thumbnail(with_thumb_section(good, largest), t, error)) << error;
    EXPECT_EQ(t.width, 160);
    EXPECT_EQ(t.height, 100);
    EXPECT_EQ(t.pixels.back(), 255);
    EXPECT_TRUE(restore_snapshot(with_thumb_section(good, largest), error)) << error;

    // A file cut inside the picture is cut short, whatever reads it.
    Bytes cut = good;
    cut.resize(find_section(good, "thumb") + 12 + 100);
    EXPECT_FALSE(snapshot_thumbnail(cut, t, error));
    EXPECT_EQ(error, "truncated");
}
