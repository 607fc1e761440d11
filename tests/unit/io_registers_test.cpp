#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <utility>

#include "frame/frame.h"
#include "app/session.h"
#include "cpu/cpu_state.h"
#include "devices/sound.h"
#include "devices/io_registers.h"
#include "memory/pages.h"
#include "support.h"
#include "video/palette.h"
#include "video/screen.h"
#include "app/io_log.h"

namespace {

struct Write {
    std::uint32_t address;
    std::uint8_t value;
};

struct RegisterCase {
    const char* what;
    std::vector<Write> writes;
    std::vector<Write> cells;  // expected read-back values after the writes
};

void fresh_registers()
{
    fresh_machine();
    screen_state.display_mode = 0;
    screen_setup();
    sound_on = false;
    reset_sound();
}

// Runs a test body in a temporary current directory, where Spy.txt lands.
struct InTempDir {
    std::string dir = temp_dir(), old = std::filesystem::current_path();
    InTempDir()
    {
        close_spy_log();
        std::filesystem::current_path(dir);
    }
    ~InTempDir()
    {
        close_spy_log();
        std::filesystem::current_path(old);
    }
};

}  // namespace

TEST(IoRegisters, EveryRegisterReadsBackAsItsRowSays)
{
    const RegisterCase cases[] = {
        {"CRA bit 2 clear: port A is DDRA", {{0xA7C0, 0x5A}}, {{0xA7C0, 0x5A}}},
        {"setting CRA bit 2 shows ORA", {{0xA7C0, 0x5A}, {0xA7C2, 0x04}}, {{0xA7C0, 0x00}, {0xA7C2, 0x04}}},
        {"clearing it shows DDRA again",
         {{0xA7C2, 0x04}, {0xA7C0, 0x21}, {0xA7C2, 0x00}},
         {{0xA7C0, 0xFF}, {0xA7C2, 0x00}}},
        {"ORA changes only where DDRA is 1",
         {{0xA7C0, 0x0F}, {0xA7C2, 0x04}, {0xA7C0, 0xFF}},
         {{0xA7C0, 0x0F}}},
        {"CRA takes bits 0..5 only", {{0xA7C2, 0xFF}}, {{0xA7C2, 0x3F}}},
        {"port B data: bit 7 is the key line, up",
         {{0xA7C1, 0xFF}, {0xA7C3, 0x04}, {0xA7C1, 0x0E}},
         {{0xA7C1, 0x8E}, {0xA7C3, 0x04}}},
        {"CRB selects DDRB for the cell", {{0xA7C1, 0x3C}, {0xA7C3, 0x04}, {0xA7C3, 0x00}}, {{0xA7C1, 0x3C}}},
        {"game PIA cells hold 0xFF until written",
         {},
         {{0xA7CC, 0xFF}, {0xA7CD, 0xFF}, {0xA7CE, 0xFF}, {0xA7CF, 0xFF}}},
        {"game CRA rewrites the port A cell", {{0xA7CE, 0x00}}, {{0xA7CE, 0x00}, {0xA7CC, 0x00}}},
        {"game port A merges through its DDRA",
         {{0xA7CE, 0x00}, {0xA7CC, 0xF0}, {0xA7CE, 0x04}, {0xA7CC, 0xFF}},
         {{0xA7CC, 0xF0}, {0xA7CE, 0x04}}},
        {"game port B merges through its DDRB",
         {{0xA7CF, 0x00}, {0xA7CD, 0x3F}, {0xA7CF, 0x04}, {0xA7CD, 0xFF}},
         {{0xA7CD, 0x3F}, {0xA7CF, 0x04}}},
        {"game CRB takes bits 0..5", {{0xA7CF, 0xC4}}, {{0xA7CF, 0x04}, {0xA7CD, 0x00}}},
        {"0xA7CB is remembered, no cell", {{0xA7CB, 0x12}}, {{0xA7CB, 0x00}}},
        {"palette pointer masked to 0..31", {{0xA7DB, 0x25}}, {{0xA7DB, 0x05}, {0xA7DA, 0x00}}},
        {"display mode", {{0xA7DC, 0x7B}}, {{0xA7DC, 0x7B}}},
        {"system register reads 0; its upper half shows at 0xA7E4",
         {{0xA7DD, 0xF5}},
         {{0xA7DD, 0x00}, {0xA7E4, 0xF0}}},
        {"RAM window bank", {{0xA7E5, 0x0B}}, {{0xA7E5, 0x0B}}},
        {"0xA7E6", {{0xA7E6, 0x77}}, {{0xA7E6, 0x77}}},
        {"0xA7E7: bits 7 and 5 are the raster's", {{0xA7E7, 0xFF}}, {{0xA7E7, 0x5F}}},
        {"not a register: no cell changes", {{0xA7E4, 0x12}, {0xA7C5, 0x34}, {0xA7D3, 0x56}},
         {{0xA7E4, 0x00}, {0xA7C5, 0x00}, {0xA7D3, 0x00}}},
    };
    InTempDir here;
    for (const RegisterCase& c : cases) {
        fresh_registers();
        for (const Write& w : c.writes)
            io_write(w.address, w.value);
        for (const Write& r : c.cells)
            EXPECT_EQ(memory.io_page[r.address & 0xFFF], r.value) << c.what << ": cell " << std::hex << r.address;
    }
}

TEST(IoRegisters, ControlRegisterBitsSixAndSevenSurviveWrites)
{
    fresh_registers();
    io_state.system_pia.CRA = 0xC0;
    io_state.game_pia.CRB = 0x80;
    io_write(0xA7C2, 0x00);
    io_write(0xA7CF, 0x7F);
    EXPECT_EQ(io_state.system_pia.CRA, 0xC0);
    EXPECT_EQ(io_state.game_pia.CRB, 0xBF);
}

TEST(IoRegisters, PortAChoosesPlaneAndMonitorBank)
{
    fresh_registers();
    memory.ram_bank[0][8192] = 0x12;
    memory.ram_bank[0][0] = 0x34;
    memory.monitor_bank[0][0] = 0xA0;
    memory.monitor_bank[1][0] = 0xB1;
    io_write(0xA7C2, 0x04);
    io_write(0xA7C0, 0x21);  // form plane, monitor bank 0
    EXPECT_EQ(read_byte(0x0000), 0x12);
    EXPECT_EQ(read_byte(0xF000), 0xA0);
    io_write(0xA7C0, 0x00);  // colour plane, monitor bank 1
    EXPECT_EQ(read_byte(0x0000), 0x34);
    EXPECT_EQ(read_byte(0xF000), 0xB1);
}

TEST(IoRegisters, SystemRegisterMovesWindowFlagsAndAsksForARedraw)
{
    fresh_registers();
    memory.ram_bank[0][0] = 0x11;
    memory.ram_bank[1][0] = 0x22;
    // Bits 6..7 change before 0xA7E5 was ever written: bank 0 comes to 0x6000.
    io_write(0xA7DD, 0x40);
    EXPECT_EQ(read_byte(0x6000), 0x11);
    EXPECT_FALSE(memory.video_page_flag[6]);
    EXPECT_TRUE(frame_state.redraw_pending);
    // Window on the displayed bank 1: its pages follow the screen.
    io_write(0xA7E5, 0x01);
    EXPECT_EQ(read_byte(0x6000), 0x22);
    EXPECT_TRUE(memory.video_page_flag[6] && memory.video_page_flag[9]);
    frame_state.redraw_pending = false;
    io_write(0xA7DD, 0x45);  // border only: no redraw
    EXPECT_FALSE(frame_state.redraw_pending);
    io_write(0xA7DD, 0x05);  // back to bank 0: the window's flags drop
    EXPECT_FALSE(memory.video_page_flag[6]);
    EXPECT_TRUE(frame_state.redraw_pending);
}

TEST(IoRegisters, SystemRegisterSelectsTheCartridgeArea)
{
    fresh_registers();
    memory.rom_bank[0][0] = 0x5B;
    memory.cartridge_bank[0] = 0xCA;
    io_write(0xA7C2, 0x04);
    io_write(0xA7C0, 0x20);
    io_write(0xA7DD, 0x30);  // binary 11 with port A bit 5: ROM bank 0
    EXPECT_EQ(read_byte(0xB000), 0x5B);
    io_write(0xA7DD, 0x00);  // binary 00: the cartridge
    EXPECT_EQ(read_byte(0xB000), 0xCA);
}

TEST(IoRegisters, BorderFollowsOnlyALowNibbleChange)
{
    fresh_registers();
    set_pc_colour(0, PcColour{1, 2, 3});
    machine_reset();  // system register 0x26, not applied
    const PcColour before = get_pc_colour(0);
    io_write(0xA7DD, 0x06);
    EXPECT_EQ(get_pc_colour(0), before);
    EXPECT_EQ(palette_state.border, 0);
    io_write(0xA7DD, 0x03);
    EXPECT_EQ(palette_state.border, 3);
    EXPECT_EQ(get_pc_colour(0), get_pc_colour(4));
}

TEST(IoRegisters, PaletteDataReadAdvancesThePointerOthersHaveNoSideEffect)
{
    fresh_registers();
    io_write(0xA7DB, 0x04);
    io_write(0xA7DA, 0x5A);
    io_write(0xA7DA, 0x03);
    io_write(0xA7DB, 0x04);
    EXPECT_EQ(read_byte(0xA7DA), 0x5A);
    EXPECT_EQ(read_byte(0xA7DA), 0xE3);
    EXPECT_EQ(palette_state.pointer, 6);
    EXPECT_EQ(read_byte(0xA7DB), 6);
    EXPECT_EQ(palette_state.bytes[4], 0x5A);  // written back unchanged
    for (std::uint32_t a = 0xA7D0; a <= 0xA7DF; ++a)
        if (a != 0xA7DA)
            read_byte(a);
    EXPECT_EQ(palette_state.pointer, 6);
}

TEST(IoRegisters, BuzzerPostsOnChangeConverterOnEveryWrite)
{
    fresh_registers();
    sound.events.fill(empty_event);
    sound_on = true;
    io_write(0xA7C1, 0x01);  // DDRB: the buzzer bit
    io_write(0xA7C3, 0x04);
    io_write(0xA7CF, 0x00);
    io_write(0xA7CD, 0x3F);
    io_write(0xA7CF, 0x04);
    const std::pair<std::uint32_t, Write> writes[] = {
        {0, {0xA7C1, 0x01}}, {100, {0xA7C1, 0x01}}, {200, {0xA7C1, 0x00}},
        {300, {0xA7CD, 0x2A}}, {400, {0xA7CD, 0x2A}},
    };
    for (auto [cycles, w] : writes) {
        frame_cycles = cycles;
        io_write(w.address, w.value);
    }
    EXPECT_EQ(sound.events[0], buzzer_high_event);
    EXPECT_EQ(sound.events[1], empty_event);  // same level: no event
    EXPECT_EQ(sound.events[2], buzzer_low_event);
    EXPECT_EQ(sound.events[3], 0xAAu);
    EXPECT_EQ(sound.events[4], 0xAAu);

    sound.events.fill(empty_event);
    sound_on = false;
    frame_cycles = 0;
    io_write(0xA7C1, 0x01);
    io_write(0xA7CD, 0x01);
    EXPECT_EQ(sound.events[0], empty_event);
}

TEST(IoRegisters, UnhandledStoresAreLoggedOneLineEach)
{
    InTempDir here;
    fresh_registers();
    cpu_state.PC = 0xF12C;
    io_write(0xA7E4, 0x12);
    cpu_state.PC = 0x00AB;
    io_write(0xA000, 0x05);
    io_write(0xAFFF, 0xFF);
    io_write(0xA7CB, 0x99);  // remembered, not logged
    flush_spy_log();
    EXPECT_EQ(read_file("Spy.txt"), "[A7E4] = 12  PC=f12c\n[A000] = 05  PC=00ab\n[AFFF] = FF  PC=00ab\n");
}

TEST(IoRegisters, LogReachesTheFileAtEachFrameEnd)
{
    InTempDir here;
    fresh_registers();
    io_write(0xA7E4, 0x12);
    frame_finished();
    EXPECT_EQ(read_file("Spy.txt"), "[A7E4] = 12  PC=0000\n");
}

TEST(IoRegisters, LogStopsAtItsLimitWithALastLineSayingSo)
{
    InTempDir here;
    fresh_registers();
    const std::string line = "[A000] = 5A  PC=1234\n";
    const std::string cut = "Spy.txt cut at 64 MB: later stores are not logged\n";
    cpu_state.PC = 0x1234;
    const std::uint64_t fitting = (spy_size_limit - cut.size()) / line.size();
    for (std::uint64_t i = 0; i < fitting + 1000; ++i)
        io_write(0xA000, 0x5A);
    cpu_state.PC = 0x4321;
    io_write(0xA001, 0x01);
    flush_spy_log();
    const std::string log = read_file("Spy.txt");
    ASSERT_EQ(log.size(), fitting * line.size() + cut.size());
    EXPECT_LE(log.size(), spy_size_limit);
    EXPECT_EQ(log.substr(log.size() - cut.size()), cut);
    EXPECT_EQ(log.substr(log.size() - cut.size() - line.size(), line.size()), line);
    EXPECT_EQ(log.find("PC=4321"), std::string::npos);
    close_spy_log();
    // A new log starts from nothing.
    io_write(0xA001, 0x01);
    flush_spy_log();
    EXPECT_EQ(read_file("Spy.txt"), "[A001] = 01  PC=4321\n");
}

// A retry at every store cost 60 times the run itself: the log is tried
// once, and a run that could not open it logs nothing more.
TEST(IoRegisters, LogThatCannotBeCreatedIsNotTriedAgain)
{
    InTempDir here;
    fresh_registers();
    std::filesystem::create_directory("Spy.txt");  // in the way of the file
    testing::internal::CaptureStderr();
    io_write(0xA7E0, 0x01);
    std::filesystem::remove("Spy.txt");
    io_write(0xA7E1, 0x02);
    flush_spy_log();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "mo6box: cannot write Spy.txt: Is a directory; stores to unhandled addresses are not logged\n");
    EXPECT_FALSE(std::filesystem::exists("Spy.txt"));
    close_spy_log();
}
