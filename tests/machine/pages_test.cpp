#include <gtest/gtest.h>

#include "memory/pages.h"
#include "machine_support.h"

// Which bank and offset a page points at, as text, for readable failures.
static std::string where(int page)
{
    const cell* p = memory.page_table[page];
    auto in = [&](const cell* bank, std::uint32_t size, const char* name) -> std::string {
        if (p >= bank && p < bank + size)
            return std::string(name) + "+" + std::to_string(p - bank);
        return "";
    };
    for (int i = 0; i < 8; ++i)
        if (auto s = in(memory.ram_bank[i], bank_cells, ("ram" + std::to_string(i)).c_str()); !s.empty())
            return s;
    for (int i = 0; i < 4; ++i)
        if (auto s = in(memory.rom_bank[i], bank_cells, ("rom" + std::to_string(i)).c_str()); !s.empty())
            return s;
    for (int i = 0; i < 2; ++i)
        if (auto s = in(memory.monitor_bank[i], page_cells, ("mon" + std::to_string(i)).c_str()); !s.empty())
            return s;
    if (auto s = in(memory.cartridge_bank, bank_cells, "cart"); !s.empty())
        return s;
    if (auto s = in(memory.io_page, page_cells, "io"); !s.empty())
        return s;
    return "?";
}

TEST(Mapping, StartUpMap)
{
    fresh_machine();
    const char* expected[16] = {"ram0+0", "ram0+4096", "ram1+0", "ram1+4096", "ram1+8192", "ram1+12288",
                                "ram2+0", "ram2+4096", "ram2+8192", "ram2+12288", "io+0", "cart+0",
                                "rom3+0", "rom3+4096", "rom3+8192", "mon0+0"};
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(where(p), expected[p]) << "page " << p;
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(memory.video_page_flag[p], p < 2) << "page " << p;
    EXPECT_EQ(read_byte(0x1234), 0xAA);
    EXPECT_EQ(memory.io_page[0x7CC], 0xFFu);
    EXPECT_EQ(memory.io_page[0x7CF], 0xFFu);
}

TEST(Mapping, PortABitZeroChoosesThePlane)
{
    fresh_machine();
    memory.ram_bank[0][8192] = 0x12;
    memory.ram_bank[0][0] = 0x34;
    select_plane(0x01);
    EXPECT_EQ(read_byte(0x0000), 0x12);
    EXPECT_EQ(where(1), "ram0+12288");
    select_plane(0x00);
    EXPECT_EQ(read_byte(0x0000), 0x34);
}

TEST(Mapping, WindowBankUsesLowThreeBitsAndFlagsTheDisplayedBank)
{
    fresh_machine();
    select_window_bank(0x0B);
    EXPECT_EQ(where(6), "ram3+0");
    EXPECT_EQ(where(9), "ram3+12288");
    EXPECT_FALSE(memory.video_page_flag[6]);
    memory.system_register = 0x40;  // displayed bank 1
    select_window_bank(0x01);
    for (int p = 6; p <= 9; ++p)
        EXPECT_TRUE(memory.video_page_flag[p]);
    select_window_bank(0x02);
    EXPECT_FALSE(memory.video_page_flag[8]);
}

TEST(Mapping, CartridgeSelectors)
{
    struct Case {
        int selector;
        const char* b000;
        const char* c000;
        const char* e000;
    } cases[] = {
        {0, "cart+0", "rom3+0", "rom3+8192"},  {1, "rom0+0", "rom0+4096", "rom0+12288"},
        {2, "cart+0", "rom2+0", "rom2+8192"},  {3, "rom1+0", "rom1+4096", "rom1+12288"},
        {4, "cart+0", "cart+4096", "cart+12288"}, {7, "cart+0", "cart+4096", "cart+12288"},
        {-1, "cart+0", "cart+4096", "cart+12288"},
    };
    fresh_machine();
    for (const Case& c : cases) {
        select_cartridge_area(c.selector);
        EXPECT_EQ(where(11), c.b000) << "selector " << c.selector;
        EXPECT_EQ(where(12), c.c000) << "selector " << c.selector;
        EXPECT_EQ(where(14), c.e000) << "selector " << c.selector;
    }
}

TEST(Mapping, MonitorAndCartridgeFollowPortAAndSystemRegister)
{
    struct Case {
        std::uint8_t ora, sys;
        const char* f000;
        const char* c000;
    } cases[] = {
        {0x20, 0x20, "mon0+0", "rom3+0"}, {0x20, 0x30, "mon0+0", "rom0+4096"},
        {0x00, 0x20, "mon1+0", "rom2+0"}, {0x00, 0x30, "mon1+0", "rom1+4096"},
        {0x20, 0x00, "mon0+0", "cart+4096"}, {0x00, 0x10, "mon1+0", "cart+4096"},
    };
    fresh_machine();
    for (const Case& c : cases) {
        memory.system_register = c.sys;
        select_monitor_and_cartridge(c.ora);
        EXPECT_EQ(where(15), c.f000);
        EXPECT_EQ(where(12), c.c000);
    }
}

TEST(Stores, RomCartridgeAndMonitorPagesDropStores)
{
    fresh_machine();
    memory.rom_bank[3][0] = 0x42;
    store_byte(0xC000, 0x55);
    EXPECT_EQ(read_byte(0xC000), 0x42);
    select_cartridge_area(4);
    store_byte(0xB000, 0x55);
    EXPECT_EQ(read_byte(0xB000), 0x00);
    const std::uint8_t before = read_byte(0xF000);
    store_byte(0xF000, static_cast<std::uint8_t>(before ^ 0xFF));
    EXPECT_EQ(read_byte(0xF000), before);
    store_byte(0x3000, 0x77);
    EXPECT_EQ(read_byte(0x3000), 0x77);
    store_byte(0x13000, 0x78);  // the address is taken as 16 bits
    EXPECT_EQ(read_byte(0x3000), 0x78);
}

TEST(Stores, RenderRequestNeverStores)
{
    fresh_machine();
    cell_at(0x0100) = 0x5A;
    write_video_byte(0x0100, render_request);
    EXPECT_EQ(cell_at(0x0100), 0x5Au);
    write_video_byte(0x0100, 0x33);
    EXPECT_EQ(cell_at(0x0100), 0x33u);
}
