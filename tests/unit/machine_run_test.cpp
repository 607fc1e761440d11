// The whole machine, headless: a program in the monitor ROM programs the
// palette, picks a display mode, draws, and the screenshot taken at exit is
// compared pixel by pixel with the picture the machine should show.
#include <gtest/gtest.h>
#include <png.h>

#include <array>

#include "support.h"
#include "video/render.h"

namespace {

// Reset at 0xF000. Palette colours 0..3 black, red, green, blue from 0xF100;
// the display mode from 0xF108; border colour 2. Form plane 0x01 everywhere
// but 0x30 on the first row; colour plane 0x23. Then 0x77 into 0x5000.
// Port A bit 5 is set before the system register is written: that write
// re-selects the monitor bank from it, and bank 1 would replace this code.
Image drawing_monitor(std::uint8_t mode)
{
    Image mon = monitor_with_program(
        0xF000, {
                    0x86, 0x00, 0xB7, 0xA7, 0xDB,  // LDA #0; STA $A7DB    palette pointer 0
                    0x8E, 0xF1, 0x00, 0xC6, 0x08,  // LDX #$F100; LDB #8
                    0xA6, 0x80, 0xB7, 0xA7, 0xDA,  // LDA ,X+; STA $A7DA
                    0x5A, 0x26, 0xF8,              // DECB; BNE
                    0xB6, 0xF1, 0x08, 0xB7, 0xA7, 0xDC,  // LDA $F108; STA $A7DC
                    0x86, 0x04, 0xB7, 0xA7, 0xC2,  // LDA #4; STA $A7C2    CRA: port A data
                    0x86, 0x21, 0xB7, 0xA7, 0xC0,  // LDA #$21; STA $A7C0  form plane, monitor 0 kept
                    0x86, 0x02, 0xB7, 0xA7, 0xDD,  // LDA #2; STA $A7DD    border colour 2
                    0x8E, 0x00, 0x00, 0xCC, 0x01, 0x01,  // LDX #0; LDD #$0101
                    0xED, 0x81, 0x8C, 0x1F, 0x40, 0x25, 0xF9,  // STD ,X++; CMPX #$1F40; BCS
                    0x8E, 0x00, 0x00, 0xCC, 0x30, 0x30,  // LDX #0; LDD #$3030
                    0xED, 0x81, 0x8C, 0x00, 0x28, 0x25, 0xF9,  // STD ,X++; CMPX #40; BCS
                    0x86, 0x20, 0xB7, 0xA7, 0xC0,  // LDA #$20; STA $A7C0  colour plane
                    0x8E, 0x00, 0x00, 0xCC, 0x23, 0x23,  // LDX #0; LDD #$2323
                    0xED, 0x81, 0x8C, 0x1F, 0x40, 0x25, 0xF9,  // STD ,X++; CMPX #$1F40; BCS
                    0x86, 0x77, 0xB7, 0x50, 0x00,  // LDA #$77; STA $5000
                    0x20, 0xFE,                    // BRA *
                });
    const std::uint8_t palette[] = {0x00, 0x00, 0x0F, 0x00, 0xF0, 0x00, 0x00, 0x0F};
    for (int i = 0; i < 8; ++i)
        mon[0x100 + i] = palette[i];
    mon[0x108] = mode;
    return mon;
}

using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb at(int x, int y) const
    {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Picture read_png(const std::string& path)
{
    Picture pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return pic;
    image.format = PNG_FORMAT_RGB;
    pic.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr))
        return Picture{};
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    return pic;
}

Picture run_and_shoot(std::uint8_t mode, const std::string& frames)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", drawing_monitor(mode)}});
    const std::string shot = dir + "/shot.png";
    const RunResult r =
        run_mo6box({"--rom-dir", dir, "--headless", "--frames", frames, "--screenshot", shot});
    EXPECT_EQ(r.status, 0) << r.err;
    return read_png(shot);
}

}  // namespace

TEST(MachineRun, BitmapSixteenPictureReachesTheScreenshot)
{
    const Picture pic = run_and_shoot(0x7B, "12");
    ASSERT_EQ(pic.width, 320);
    ASSERT_EQ(pic.height, 200);
    // Bitmap 16: f >> 4, f & 15, c >> 4, c & 15, each two pixels wide.
    constexpr std::array<std::array<int, 4>, 2> rows = {{{3, 0, 2, 3}, {0, 1, 2, 3}}};  // row 0, the others
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int colour = rows[y == 0 ? 0 : 1][(x % 8) / 2];
            ASSERT_EQ(pic.at(x, y), colours[colour]) << "pixel " << x << "," << y;
        }
}

TEST(MachineRun, EightyColumnsEndOnTheWideScreenWithEveryDot)
{
    const Picture pic = run_and_shoot(0x2A, "160");
    ASSERT_EQ(pic.width, 640);
    ASSERT_EQ(pic.height, 480);
    // 16 dots per position: bits 7..0 of f then of c, colour 1 where set.
    auto dot = [](int y, int x) {
        const int f = y == 0 ? 0x30 : 0x01, c = 0x23;
        const int bit = x % 16;
        return ((bit < 8 ? f << bit : c << (bit - 8)) & 0x80) ? 1 : 0;
    };
    for (int r = 0; r < 480; ++r) {
        int y = 5 * (r / 12);
        while (y + 1 < 200 && wide_row_top(y + 1) <= r)
            ++y;
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(pic.at(x, r), colours[dot(y, x)]) << "pixel " << x << "," << r;
    }
}

TEST(MachineRun, BenchPrintsItsFiguresAndAnUnwritableScreenshotIsReported)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", drawing_monitor(0x00)}});
    // /dev/full opens for writing at start; the picture fails as it is written.
    const RunResult r = run_mo6box({"--rom-dir", dir, "--bench", "--frames", "20", "--screenshot", "/dev/full"});
    EXPECT_NE(r.out.find("20 frames in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" frames/s, "), std::string::npos);
    EXPECT_NE(r.out.find(" emulated MHz\n"), std::string::npos);
    EXPECT_EQ(r.err, "mo6box: cannot write /dev/full: No space left on device\n");
    EXPECT_EQ(r.status, 1);
}

TEST(MachineRun, FramesFlagRunsExactlyThatManyFrames)
{
    // Counts frames in 0x5000 (RAM bank 1, byte 16384 + 0x3000 of the dump),
    // one each time the raster enters the visible area.
    const Image counter = {
        0xB6, 0xA7, 0xE7,  // F000 LDA $A7E7
        0x2A, 0xFB,        //      BPL $F000
        0x7C, 0x50, 0x00,  //      INC $5000
        0xB6, 0xA7, 0xE7,  // F008 LDA $A7E7
        0x2B, 0xFB,        //      BMI $F008
        0x20, 0xF1,        //      BRA $F000
    };
    const std::string dir = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, counter)}});
    for (int frames : {0, 1, 3}) {
        const std::string ram = temp_dir() + "/ram";
        const RunResult r =
            run_mo6box({"--rom-dir", dir, "--headless", "--frames", std::to_string(frames), "--dump-ram", ram});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string dump = read_file(ram);
        ASSERT_EQ(dump.size(), 131072u);
        EXPECT_EQ(static_cast<std::uint8_t>(dump[16384 + 0x3000]), 0xAA + frames) << frames << " frames";
    }
}
