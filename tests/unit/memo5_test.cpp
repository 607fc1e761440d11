// MEMO5 cartridges: what a load puts into the cartridge bank and what each
// cartridge-area selector then shows of it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "frame/frame.h"
#include "cpu/cpu_state.h"
#include "devices/memo5.h"
#include "dialog_script.h"
#include "memory/pages.h"
#include "support.h"
#include "app/image_file.h"
#include "ui/media_dialogs.h"

namespace {

Image pattern(std::size_t size)
{
    Image image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + i / 256 + 1);
    return image;
}

class Memo5 : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fresh_machine();
        cartridge_path[0] = '\0';
        dir = temp_dir();
        for (int b = 0; b < 4; ++b) // ROM banks recognisable behind the cartridge area
            for (std::uint32_t i = 0; i < bank_cells; ++i)
                memory.rom_bank[b][i] = 0xA0 + b;
    }

    std::string fixture(const std::string& name, const Image& bytes)
    {
        const std::string path = dir + "/" + name;
        write_file(path, bytes);
        return path;
    }

    std::string dir;
};

} // namespace

TEST_F(Memo5, ImagesFillTheFirst8KAndLeaveTheRest)
{
    struct Case {
        const char* what;
        std::size_t size;
    };
    const Case cases[] = {{"4096 bytes", 4096}, {"16384 bytes", 16384}, {"empty", 0}, {"8192 bytes", 8192}};
    for (const Case& c : cases) {
        fresh_machine();
        const Image image = pattern(c.size);
        frame_state.redraw_pending = false;
        ASSERT_TRUE(load_memo5_file(fixture("cart.m5", image).c_str())) << c.what;
        EXPECT_TRUE(frame_state.redraw_pending);
        for (int i = 0; i < 16384; ++i) {
            const cell expected = i >= 8192 ? 0 : i < static_cast<int>(c.size) ? image[i] : 0xFF;
            ASSERT_EQ(memory.cartridge_bank[i], expected) << c.what << " cell " << i;
        }
    }
}

TEST_F(Memo5, WhatEachSelectorShowsOfA4KImage)
{
    const Image image = pattern(4096);
    load_memo5_file(fixture("small.m5", image).c_str());
    struct Case {
        int selector;
        std::uint32_t address;
        int expected; // -1: the image byte at address - 0xB000
    };
    const Case cases[] = {
        {4, 0xB000, -1},   {4, 0xBFFF, -1},   {4, 0xC000, 0xFF}, {4, 0xCFFF, 0xFF}, {4, 0xD000, 0x00},
        {4, 0xEFFF, 0x00}, {0, 0xB000, -1},   {0, 0xBFFF, -1},   {0, 0xC000, 0xA3}, {2, 0xB123, -1},
        {2, 0xC000, 0xA2}, {1, 0xB000, 0xA0}, {3, 0xB000, 0xA1},
    };
    for (const Case& c : cases) {
        select_cartridge_area(c.selector);
        const int expected = c.expected < 0 ? image[c.address - 0xB000] : c.expected;
        EXPECT_EQ(read_byte(c.address), expected)
            << "selector " << c.selector << std::hex << " at " << c.address;
    }
}

TEST_F(Memo5, A16KImageShowsOnlyItsFirstHalf)
{
    const Image image = pattern(16384);
    load_memo5_file(fixture("big.m5", image).c_str());
    select_cartridge_area(4);
    for (std::uint32_t a = 0xB000; a < 0xD000; a += 0x101)
        EXPECT_EQ(read_byte(a), image[a - 0xB000]);
    for (std::uint32_t a = 0xD000; a < 0xF000; a += 0x101)
        EXPECT_EQ(read_byte(a), 0) << std::hex << a;
}

TEST_F(Memo5, LoadingIsNoResetAndTheNextFetchSeesTheNewImage)
{
    select_cartridge_area(4);
    load_memo5_file(fixture("one.m5", Image(8192, 0x12)).c_str());
    cpu_state.PC = 0xB000;
    cpu_state.S = 0x6000;
    cpu_state.DP = 0x21;
    const std::uint8_t system = memory.system_register;
    load_memo5_file(fixture("two.m5", Image(8192, 0x3F)).c_str());
    EXPECT_EQ(read_byte(cpu_state.PC), 0x3F);
    EXPECT_EQ(cpu_state.PC, 0xB000u);
    EXPECT_EQ(cpu_state.S, 0x6000u);
    EXPECT_EQ(cpu_state.DP, 0x21u);
    EXPECT_EQ(memory.system_register, system);
}

TEST_F(Memo5, UnopenableFileKeepsTheBank)
{
    load_memo5_file(fixture("cart.m5", pattern(8192)).c_str());
    mkdir((dir + "/folder.m5").c_str(), 0755);
    for (const std::string& bad : {dir + "/missing.m5", dir + "/folder.m5"}) {
        EXPECT_FALSE(load_memo5_file(bad.c_str()));
        EXPECT_EQ(memory.cartridge_bank[0], pattern(8192)[0]);
        EXPECT_EQ(memory.cartridge_bank[8191], pattern(8192)[8191]);
    }
}

TEST_F(Memo5, ChooserStartsInMemo5OrHereAndKeepsTheLastChoice)
{
    const std::string cart = fixture("game.m5", Image(100, 0x39));
    InDirectory here(dir);
    {
        DialogScript s;
        s.choices = {{false, ""}, {true, cart}, {false, ""}};
        ScriptedDialogs guard(s);
        frame_state.redraw_pending = false;
        load_memo5(); // cancelled: no change, but the picture is redrawn
        EXPECT_TRUE(frame_state.redraw_pending);
        EXPECT_EQ(memory.cartridge_bank[0], 0u);
        load_memo5();
        EXPECT_EQ(memory.cartridge_bank[0], 0x39u);
        EXPECT_EQ(memory.cartridge_bank[100], 0xFFu);
        load_memo5();
        ASSERT_EQ(s.openings.size(), 3u);
        EXPECT_EQ(s.openings[0].title, "Choisissez votre MEMO5");
        EXPECT_EQ(s.openings[0].ext, "M5");
        EXPECT_EQ(s.openings[0].start, ".");
        EXPECT_EQ(s.openings[2].start, cart);
    }
    cartridge_path[0] = '\0';
    mkdir((dir + "/memo5").c_str(), 0755);
    DialogScript s;
    s.choices = {{false, ""}};
    ScriptedDialogs guard(s);
    load_memo5();
    EXPECT_EQ(s.openings.at(0).start, "./memo5/");
}

TEST(CartFlag, LoadsAtStartOrRefusesWithStatusTwo)
{
    const std::string roms = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x7E, 0xF0, 0x00})}});
    const std::string dir = temp_dir();
    write_file(dir + "/c.m5", Image(8192, 0x12));
    RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "1", "--cart", dir + "/c.m5"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "1", "--cart", dir + "/none.m5"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "mo6box: cannot open cartridge " + dir + "/none.m5: No such file or directory\n");
}

TEST(CartFlag, TheProcessorReadsTheLoadedCartridge)
{
    // At 0xF000: LDA 0xB000; STA 0x2100; LDA 0xBFFF; STA 0x2101; loop. The
    // start-up mapping shows the cartridge bank at 0xB000..0xBFFF; 0x2100 is
    // byte 16384 + 0x100 of the dump.
    const Image program = {0xB6, 0xB0, 0x00, 0xB7, 0x21, 0x00, 0xB6,
                           0xBF, 0xFF, 0xB7, 0x21, 0x01, 0x20, 0xFE};
    const std::string roms = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, program)}});
    const std::string dir = temp_dir();
    Image cart(4096, 0x11);
    cart[0] = 0x6D;
    cart[4095] = 0x4F;
    write_file(dir + "/c.m5", cart);
    const RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "1", "--cart", dir + "/c.m5",
                                    "--dump-ram", dir + "/ram"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ram = read_file(dir + "/ram");
    ASSERT_EQ(ram.size(), 131072u);
    EXPECT_EQ(static_cast<std::uint8_t>(ram[16384 + 0x100]), 0x6D);
    EXPECT_EQ(static_cast<std::uint8_t>(ram[16384 + 0x101]), 0x4F);
}
