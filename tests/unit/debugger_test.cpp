// The debugger console driven by scripted keys through the null host: every
// key read also records the screen as it was then, so the prompts and the
// screens a command shows before the next pass can be checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/frame.h"
#include "cpu/cpu_state.h"
#include "debugger/console.h"
#include "debugger/s19.h"
#include "devices/io_registers.h"
#include "memory/pages.h"
#include "app/console.h"
#include "app/host.h"
#include "support.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

using Screen = std::vector<std::string>;  // rows 1..25 at [0..24]

Screen snapshot()
{
    Screen s;
    for (int row = 1; row <= console_rows; ++row)
        s.push_back(console_line(row));
    return s;
}

std::vector<Screen> screens;  // the screen at each key read
int (*null_read_key)();

int recording_read_key()
{
    screens.push_back(snapshot());
    return null_read_key();
}

struct DebuggerTest : ::testing::Test {
    void SetUp() override
    {
        fresh_machine();
        console_clear_keys();
        console_reset();
        screens.clear();
        null_read_key = host.console_read_key;
        host.console_read_key = recording_read_key;
        cpu_state.PC = 0x2000;
        cpu_state.S = 0x3000;
        unpack_cc(0);
    }
    void TearDown() override
    {
        console_clear_keys();
        screen_state.display_mode = 0;
        memory.system_register = 0;
        palette_state.pointer = 0;
    }

    // Runs the console on `keys`, then q.
    void run(const std::string& keys)
    {
        console_queue_text(keys.c_str());
        console_queue_key('q');
        debugger_console();
    }
};

TEST_F(DebuggerTest, PassShowsHelpRegistersAndListing)
{
    cpu_state.PC = 0x2000;
    cpu_state.DP = 0x20;
    cpu_state.X = 0x1234;
    cpu_state.Y = 0xABCD;
    cpu_state.U = 0x5678;
    cpu_state.S = 0x3000;
    cpu_state.A = 0x12;
    cpu_state.B = 0xF4;
    unpack_cc(0xD5);
    poke(0x3000, {0x01, 0x02, 0xA0, 0x0B, 0xFF});
    poke(0x2000, {0x86, 0x12, 0x10, 0x8E, 0x12, 0x34});
    run("");

    const Screen expected_left = {
        "PC : 2000 DP : 20", "X  : 1234 Y  : abcd", "U  : 5678 S  : 3000", "A  : 12   B  : f4",
        "CC : EF.I.Z.C", "[S  ] [S+1] [S+2] [S+3] [S+4]", "  1     2    A0     B    FF",
    };
    for (int row = 1; row <= 7; ++row)
        EXPECT_EQ(console_text(1, row, 39).substr(0, expected_left[row - 1].size()), expected_left[row - 1]);
    const char* help[] = {"s : step", "u : go until PC > actual PC", "b : set breakpoint",
                          "d : display screen", "r : display registers", "q : quit debugger",
                          "m : memory manager", "l : load S19 file", "p : set PC"};
    // The seed's keys in columns 1 to 27, the later ones from column 29
    // (the listing goes on at column 40).
    const char* more_help[] = {"k : points", "o : over", "e : out", "n : frame", "y : syms", "t : trace", "", "", ""};
    for (int i = 0; i < 9; ++i) {
        const std::string left = console_text(1, 12 + i, 28);
        EXPECT_EQ(left.substr(0, left.find_last_not_of(' ') + 1), help[i]);
        EXPECT_EQ(console_cell(1, 12 + i).attr, LIGHTCYAN);
        const std::string middle = console_text(29, 12 + i, 11);
        EXPECT_EQ(middle.substr(0, middle.find_last_not_of(' ') + 1), more_help[i]);
    }
    EXPECT_EQ(console_cell(1, 1).attr, YELLOW);
    EXPECT_EQ(console_text(40, 1, 19), "2000 86    LDA  #12");
    EXPECT_EQ(console_text(40, 2, 21), "2002 10 8E LDY  #1234");
    EXPECT_EQ(console_text(40, 3, 4), "2006");
    EXPECT_EQ(console_text(40, 16, 4), "2020");  // sixteen lines (AA AA lists as two bytes)
    EXPECT_EQ(console_cell(40, 1).attr, WHITE);
    EXPECT_FALSE(console.cursor_visible);
}

TEST_F(DebuggerTest, StepRunsAPrefixedInstructionWhole)
{
    poke(0x2000, {0x10, 0x8E, 0x12, 0x34, 0x12});  // LDY #1234; NOP
    run("s");
    EXPECT_EQ(cpu_state.PC, 0x2004u);
    EXPECT_EQ(cpu_state.Y, 0x1234u);
    EXPECT_EQ(console_text(40, 1, 4), "2004");
    EXPECT_EQ(frame_cycles, 4u);
}

struct RunCase {
    const char* what;
    std::vector<std::uint8_t> code;  // at 0x2000
    std::uint32_t pc;
    std::uint32_t stop_pc;
};

TEST_F(DebuggerTest, GoUntilTakesCallsAndLoopsAsOneStep)
{
    const RunCase cases[] = {
        // JSR $2010; NOP ... 2010: LDA #5; RTS
        {"JSR", {0xBD, 0x20, 0x10, 0x12}, 0x2000, 0x2003},
        // BSR $2010
        {"BSR", {0x8D, 0x0E, 0x12}, 0x2000, 0x2002},
        // LBSR $2010
        {"LBSR", {0x17, 0x00, 0x0D, 0x12}, 0x2000, 0x2003},
        // LDB #3; loop: DECB; BNE loop; NOP, started at the branch
        {"backward branch", {0xC6, 0x03, 0x5A, 0x26, 0xFD, 0x12}, 0x2003, 0x2005},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_machine();
        poke(0x2000, c.code);
        poke(0x2010, {0x86, 0x05, 0x39});
        cpu_state.PC = c.pc;
        cpu_state.S = 0x3000;
        cpu_state.B = 3;
        unpack_cc(0);
        run("u");
        EXPECT_EQ(cpu_state.PC, c.stop_pc);
        EXPECT_EQ(cpu_state.S, 0x3000u);
        if (c.pc == 0x2000)
            EXPECT_EQ(cpu_state.A, 5u);  // the subroutine ran
        else
            EXPECT_EQ(cpu_state.B, 0u);  // the loop ran out
    }
}

TEST_F(DebuggerTest, BreakpointJustBelowPcStillExecutesOneInstruction)
{
    poke(0x2000, {0x12, 0x12, 0x12});
    run("b1FFF\r ");
    EXPECT_EQ(cpu_state.PC, 0x2001u);
    const Screen& prompt = screens[screens.size() - 2];  // before the last pass
    EXPECT_EQ(prompt[19], "Enter HEX Value :1FFF");
    EXPECT_EQ(prompt[20], "Val is : 1FFF < OK >");
}

TEST_F(DebuggerTest, BreakpointRunsToTheAddress)
{
    // LDA #1; LDA #2; LDA #3; LDA #4; NOP: break after the instruction at 2006
    poke(0x2000, {0x86, 0x01, 0x86, 0x02, 0x86, 0x03, 0x86, 0x04, 0x12});
    run("b2006\r ");
    EXPECT_EQ(cpu_state.PC, 0x2008u);
    EXPECT_EQ(cpu_state.A, 4u);
}

TEST_F(DebuggerTest, EscapeStopsARunThatNeverEnds)
{
    poke(0x2000, {0x20, 0xFE});  // BRA *
    static std::string running_line;
    static bool (*null_escape)();
    null_escape = host.console_escape_pressed;
    host.console_escape_pressed = [] {
        running_line = console_line(22);
        return null_escape();
    };
    console_queue_key('u');
    console_queue_key(key_escape);
    console_queue_key('q');
    debugger_console();
    EXPECT_EQ(running_line, "Running... <Esc> stops");
    EXPECT_EQ(cpu_state.PC, 0x2000u);
    EXPECT_EQ(frame_cycles, 4096u * 3);  // counted, never reset
    EXPECT_EQ(console_line(1).substr(0, 9), "PC : 2000");  // the console shows where
    EXPECT_EQ(console_text(40, 1, 4), "2000");
}

// A recorded run's looks for Escape that found none let the replayed run go
// on; the look after them, or an empty queue, stops it.
TEST_F(DebuggerTest, QueuedLooksKeepARunGoingThatManyLooks)
{
    poke(0x2000, {0x20, 0xFE});  // BRA *
    const struct {
        long looks;
        bool escape_after;
        std::uint32_t instructions;
    } cases[] = {{0, false, 4096}, {2, true, 3 * 4096}, {5, false, 6 * 4096}};
    for (const auto& c : cases) {
        console_clear_keys();
        frame_cycles = 0;
        console_queue_polls(c.looks);
        if (c.escape_after)
            console_queue_key(key_escape);
        EXPECT_FALSE(run_until_past(0x5000));
        EXPECT_EQ(frame_cycles, c.instructions * 3) << c.looks << " looks";
        EXPECT_TRUE(console_queue_empty());
    }
    // Looks left over when a key is read are passed over.
    console_queue_polls(3);
    console_queue_key('q');
    int key = 0;
    ASSERT_TRUE(console_take_queued_key(key));
    EXPECT_EQ(key, 'q');
    EXPECT_TRUE(console_queue_empty());
}

TEST_F(DebuggerTest, SetPcThenListFromIt)
{
    poke(0x1234, {0x12, 0x12});
    // p 1234; s moves on; p with no digit keeps 1234
    run("p1234\r sp\r ");
    ASSERT_EQ(screens.size(), 12u);
    EXPECT_EQ(screens[6][20], "Val is : 1234 < OK >");
    EXPECT_EQ(screens[7][0].substr(39, 4), "1234");
    EXPECT_EQ(screens[8][0].substr(39, 4), "1235");
    EXPECT_EQ(screens[10][19], "Enter HEX Value :");
    EXPECT_EQ(screens[10][20], "Val is : 1234 < OK >");
    EXPECT_EQ(screens[11][0].substr(39, 4), "1234");
    EXPECT_EQ(cpu_state.PC, 0x1234u);
}

TEST_F(DebuggerTest, EscapeAtAPromptCancelsTheCommand)
{
    // LDA #1; LDA #2; BRA *: a b run to the previous value would execute them
    poke(0x2000, {0x86, 0x01, 0x86, 0x02, 0x20, 0xFE});
    run("p1234\r p20\x1b b2002\x1b l\x1b");
    EXPECT_EQ(cpu_state.PC, 0x1234u);  // the second p changed nothing
    EXPECT_EQ(cpu_state.A, 0u);        // the b ran nothing
    EXPECT_EQ(frame_cycles, 0u);
    for (const Screen& shown : screens)
        EXPECT_EQ(shown[20].find("File is"), std::string::npos);  // the l stopped at its prompt
}

TEST_F(DebuggerTest, SignedValueNamesItsLow16Bits)
{
    run("p-1\r ");
    EXPECT_EQ(screens[screens.size() - 2][20], "Val is : FFFFFFFF < OK >");
    EXPECT_EQ(cpu_state.PC, 0xFFFFu);
    EXPECT_EQ(console_line(1).substr(0, 9), "PC : ffff");
}

TEST_F(DebuggerTest, RegistersScreen)
{
    io_state.system_pia = Pia{.ORA = 0x01, .DDRA = 0x5F, .CRA = 0x04, .ORB = 0x80, .DDRB = 0x0F, .CRB = 0x3C};
    palette_state.pointer = 0x1E;
    screen_state.display_mode = 0x2A;
    memory.system_register = 0x26;
    run("R ");
    ASSERT_GE(screens.size(), 2u);
    const Screen& r = screens[1];
    EXPECT_EQ(r[0], "PIA SYS");
    EXPECT_EQ(r[1], "ORA=01 | ORB=80 | CRA=04 | CRB=3C | DDRA=5F | DDRB=0F");
    EXPECT_EQ(r[2], "");
    EXPECT_EQ(r[3], "GATE VIDEO");
    EXPECT_EQ(r[4], "E7DA=00 | E7DB=1E | E7DC=2A | E7DD=26");
}

TEST_F(DebuggerTest, DisplayScreenShowsTheEmulatedScreenUntilAKey)
{
    static std::vector<ScreenKind> kinds;
    kinds.clear();
    host.console_read_key = [] {
        kinds.push_back(screen_kind);
        return null_read_key();
    };
    text_screen();
    console_show_cursor(true);
    run("d ");
    const std::vector<ScreenKind> expected = {ScreenKind::Text, ScreenKind::Vga, ScreenKind::Text};
    EXPECT_EQ(kinds, expected);
    EXPECT_FALSE(console.cursor_visible);
}

TEST_F(DebuggerTest, LoadCommandReadsTheNamedFile)
{
    const std::string name = temp_dir() + "/prog.s19";
    write_file(name, std::string("S1060000A1B2C3E3\n"));
    run("l" + name + "\r  ");
    EXPECT_EQ(cell_at(0x0000), 0xA1u);
    EXPECT_EQ(cell_at(0x0002), 0xC3u);
    const Screen& confirm = screens[screens.size() - 3];
    EXPECT_EQ(confirm[19], "Enter filename ;" + name);
    EXPECT_EQ(confirm[20], "File is : " + name + " < OK >");
    // The loader prints below, line feeds keeping the column.
    const Screen& loaded = screens[screens.size() - 2];
    const std::string indent(confirm[20].size(), ' ');
    EXPECT_EQ(loaded[21], indent + "adr:0000  lg;06");
    EXPECT_EQ(loaded[22], indent + std::string(15, ' ') + "A1 B2 C3");
}

// load_s19 on its own, printing from the top left of a clear console.
struct S19Test : DebuggerTest {
    int load(const std::string& text)
    {
        const std::string name = temp_dir() + "/f.s19";
        write_file(name, text);
        console_reset();
        console_goto(1, 1);
        return load_s19(name.c_str());
    }
};

TEST_F(S19Test, RecordOfSixteenBytes)
{
    std::string record = "S1130000";
    for (int i = 0; i < 16; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02X", 0x10 + i);
        record += b;
    }
    record += "5A\n";
    poke(0x0010, {0x77});
    EXPECT_EQ(load(record), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(cell_at(i), 0x10u + i);
    EXPECT_EQ(cell_at(0x10), 0x77u);  // the checksum is not stored
    EXPECT_EQ(console_line(2), "adr:0000  lg;13");
    EXPECT_EQ(console_line(3), "               10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F");
}

TEST_F(S19Test, AddressesWrapAtFFFF)
{
    poke(0x0008, {0x77});
    EXPECT_EQ(load("S113FFF800112233445566778899AABBCCDDEEFF00\n"), 0);
    const std::uint32_t low[] = {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cell_at(i), low[i]);
    EXPECT_EQ(cell_at(8), 0x77u);
    EXPECT_EQ(cell_at(0xFFF8), memory.monitor_bank[0][0xFF8]);  // the monitor page drops stores
}

TEST_F(S19Test, OtherRecordsAndGarbageArePassedOver)
{
    poke(0x0000, std::vector<std::uint8_t>(0x40, 0));
    poke(0x0100, {0x77});
    const char* file =
        "S00600004844521B\n"
        "garbage between records\n"
        "S2080001000102030405\n"      // 24-bit address: not loaded
        "S1050010AA55FB\n"
        "SX S1ZZ0020BB\n"             // count not hexadecimal: record passed over
        "S1070030C1C2GGC4C5\n"        // data not hexadecimal: cut there
        "S9030000FC\n";
    EXPECT_EQ(load(file), 0);
    EXPECT_EQ(cell_at(0x0010), 0xAAu);
    EXPECT_EQ(cell_at(0x0011), 0x55u);
    EXPECT_EQ(cell_at(0x0012), 0u);
    EXPECT_EQ(cell_at(0x0100), 0x77u);
    EXPECT_EQ(cell_at(0x0020), 0u);
    EXPECT_EQ(cell_at(0x0030), 0xC1u);
    EXPECT_EQ(cell_at(0x0031), 0xC2u);
    EXPECT_EQ(cell_at(0x0032), 0u);
    EXPECT_EQ(cell_at(0x0033), 0u);
    EXPECT_EQ(console_line(2), "adr:0010  lg;05");
    EXPECT_EQ(console_line(3), std::string(15, ' ') + "AA 55");
    EXPECT_EQ(console_line(4), std::string(21, ' ') + "adr:0030  lg;07");
}

TEST_F(S19Test, FileThatCannotBeOpenedIsNamedWithTheReason)
{
    console_reset();
    EXPECT_EQ(load_s19("/nonexistent/f.s19"), -1);
    const std::string dir = temp_dir();
    EXPECT_EQ(load_s19(dir.c_str()), -1);
    EXPECT_EQ(console_line(1), "");
    EXPECT_EQ(console_line(2), "/nonexistent/f.s19: No such file or directory");
    EXPECT_EQ(console_line(3), std::string(45, ' ') + dir + ": Is a directory");
    for (int row = 4; row <= console_rows; ++row)
        EXPECT_EQ(console_line(row), "");
}

}  // namespace
