// The memory manager driven by scripted keys; each key read records the
// state of the screen and of the page table at that moment.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cpu/cpu_state.h"
#include "debugger/disassembler.h"
#include "debugger/memory_manager.h"
#include "debugger/symbols.h"
#include "memory/pages.h"
#include "app/console.h"
#include "app/host.h"
#include "support.h"

namespace {

struct Moment {
    std::vector<std::string> rows;  // rows 1..25 at [0..24], 80 characters
    std::array<cell*, 16> pages;
    std::uint8_t marker_attr[5];    // the attribute of each field's marker
};

std::vector<Moment> moments;
int (*null_read_key)();

constexpr int marker_columns[5] = {13, 27, 62, 77, 39};

int recording_read_key()
{
    Moment m;
    for (int row = 1; row <= console_rows; ++row)
        m.rows.push_back(console_text(1, row, console_columns));
    m.pages = memory.page_table;
    for (int f = 0; f < 5; ++f)
        m.marker_attr[f] = console_cell(marker_columns[f], f == 4 ? 25 : 8).attr;
    moments.push_back(m);
    return null_read_key();
}

// Characters repeated: {'\xC4', 18} is eighteen horizontal lines.
std::string runs(std::initializer_list<std::pair<char, int>> parts)
{
    std::string s;
    for (auto [ch, n] : parts)
        s.append(static_cast<std::size_t>(n), ch);
    return s;
}

constexpr std::uint8_t plain_bank = LIGHTGREEN, lit_bank = BLACK | LIGHTGREEN << 4;
constexpr std::uint8_t plain_scroll = WHITE, lit_scroll = BLACK | WHITE << 4;

struct MemoryManagerTest : ::testing::Test {
    std::string dir;
    char old_cwd[4096];

    void SetUp() override
    {
        fresh_machine();
        console_clear_keys();
        console_reset();
        moments.clear();
        null_read_key = host.console_read_key;
        host.console_read_key = recording_read_key;
        cpu_state.PC = 0x2000;
        // File names are short: work in a directory of our own.
        dir = temp_dir();
        ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        console_clear_keys();
        EXPECT_EQ(chdir(old_cwd), 0);
    }

    void run(const std::string& keys)
    {
        console_queue_text(keys.c_str());
        console_queue_key('q');
        memory_manager();
    }
};

TEST_F(MemoryManagerTest, ScreenOnEntry)
{
    memory.window_bank_value = 0x0D;
    run("");
    const Moment& m = moments.at(0);
    EXPECT_EQ(m.rows[0], std::string(31, ' ') + "TO8 Memory Manager" + std::string(31, ' '));
    EXPECT_EQ(console_cell(1, 1).attr, LIGHTGRAY | BLUE << 4);
    EXPECT_EQ(m.rows[9].substr(38), "               Memory Dump                ");
    EXPECT_EQ(m.rows[14].substr(38), "            6809 Disassembler             ");
    const std::string bar(1, '\xB3');
    EXPECT_EQ(m.rows[2], bar + "0                3" + bar + "4       5" + bar + "6                 9" + bar +
                             "A                 D" + bar + "E       F" + bar);
    EXPECT_EQ(m.rows[3], bar + "0     BASICs     F" + bar + "0 Video F" + bar + "0     System      F" + bar +
                             "0      User       F" + bar + "0  I/O  F" + bar);
    // The frame, in code page 437, and its colours.
    const std::string top = runs({{'\xDA', 1}, {'\xC4', 18}, {'\xC2', 1}, {'\xC4', 9}, {'\xC2', 1},
                                  {'\xC4', 19}, {'\xC2', 1}, {'\xC4', 19}, {'\xC2', 1}, {'\xC4', 9},
                                  {'\xBF', 1}});
    EXPECT_EQ(m.rows[1], top);
    EXPECT_EQ(m.rows[6].substr(0, 1), "\xC3");
    EXPECT_EQ(m.rows[6].substr(19, 1), "\xC5");
    EXPECT_EQ(m.rows[6].substr(79, 1), "\xB4");
    EXPECT_EQ(m.rows[7], runs({{'\xB3', 1}, {' ', 5}}) + "bank  0/3    " + runs({{'\xB3', 1}}) + "bank  0/1" +
                             runs({{'\xB3', 1}, {' ', 19}, {'\xB3', 1}, {' ', 5}}) + "bank  5/31    " +
                             runs({{'\xB3', 1}}) + "bank  0/1" + runs({{'\xB3', 1}}));
    EXPECT_EQ(m.rows[8], runs({{'\xC0', 1}, {'\xC4', 18}, {'\xC1', 1}, {'\xC4', 9}, {'\xD9', 1}, {' ', 19},
                              {'\xC0', 1}, {'\xC4', 19}, {'\xC1', 1}, {'\xC4', 9}, {'\xD9', 1}}));
    EXPECT_EQ(console_cell(1, 2).attr, WHITE);
    EXPECT_EQ(console_cell(1, 8).attr, LIGHTGREEN);
    EXPECT_EQ(console_cell(80, 9).attr, LIGHTGREEN);
    const char* commands[] = {"l : load memory portion", "s : save memory portion", "j : jump to <address>  ",
                              "q : quit memory manager", "TAB,+,- : navigate     "};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.rows[10 + i].substr(3, 23), commands[i]);
    EXPECT_EQ(console_cell(4, 11).attr, LIGHTCYAN);
    // Ten listed lines from PC (RAM holds AA AA: two bytes each), the rows
    // they passed through in the dump, the scroll marker lit.
    EXPECT_EQ(m.rows[15].substr(41, 4), "2000");
    EXPECT_EQ(m.rows[24].substr(41, 4), "2012");
    EXPECT_EQ(m.rows[12].substr(41, 4), "2000");
    EXPECT_EQ(m.rows[13].substr(41), "2008 AA AA AA AA AA AA AA AA  ........ ");
    EXPECT_EQ(m.rows[11].substr(41), std::string(39, ' '));
    EXPECT_EQ(m.rows[24].substr(38, 2), "->");
    const std::uint8_t expected[5] = {plain_bank, plain_bank, plain_bank, plain_bank, lit_scroll};
    for (int f = 0; f < 5; ++f)
        EXPECT_EQ(m.marker_attr[f], expected[f]) << "field " << f;
}

TEST_F(MemoryManagerTest, TabCyclesThroughTheFiveFields)
{
    run("\t\t\t\t\t");
    ASSERT_EQ(moments.size(), 6u);
    for (int k = 0; k <= 5; ++k) {
        const int current = (k + 4) % 5;
        for (int f = 0; f < 5; ++f) {
            const bool lit = f == current;
            const std::uint8_t want = f == 4 ? (lit ? lit_scroll : plain_scroll) : (lit ? lit_bank : plain_bank);
            EXPECT_EQ(moments[k].marker_attr[f], want) << "after " << k << " tabs, field " << f;
        }
    }
}

TEST_F(MemoryManagerTest, PlusAndMinusStayWithinTheBanks)
{
    const std::array<cell*, 16> before = memory.page_table;
    run("\t++++----\t+-");
    ASSERT_EQ(moments.size(), 13u);
    const int shown[] = {0, 1, 2, 3, 3, 2, 1, 0, 0};  // after Tab, each key
    for (int k = 0; k < 9; ++k) {
        const Moment& m = moments[k + 1];
        const char number[3] = {' ', static_cast<char>('0' + shown[k]), 0};
        EXPECT_EQ(m.rows[7].substr(11, 2), number) << "key " << k;
        for (int p = 0; k > 0 && p < 4; ++p)  // entering maps nothing
            EXPECT_EQ(m.pages[p], memory.rom_bank[shown[k]] + p * page_cells);
    }
    // Field 1: the two halves of RAM bank 0 at 0x4000..0x5FFF.
    EXPECT_EQ(moments[11].pages[4], memory.ram_bank[0] + 2 * page_cells);
    EXPECT_EQ(moments[11].pages[5], memory.ram_bank[0] + 3 * page_cells);
    EXPECT_EQ(moments[12].pages[4], memory.ram_bank[0]);
    EXPECT_EQ(memory.page_table, before);  // q put the machine's mapping back
}

TEST_F(MemoryManagerTest, RamBankBehindTheIoPageUntilQuit)
{
    memory.window_bank_value = 6;
    memory.ram_bank[7][0] = 0x86;
    memory.ram_bank[7][1] = 0x42;
    run("\t\t\t++jA000\r");
    const Moment& last = moments.back();
    EXPECT_EQ(last.rows[7].substr(60, 2), " 7");  // 7 is the highest: the second + did nothing
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(last.pages[10 + p], memory.ram_bank[7] + p * page_cells);
    EXPECT_EQ(last.rows[24].substr(41, 19), "A000 86    LDA  #42");
    EXPECT_EQ(last.rows[17].substr(3, 37), std::string(37, ' '));  // the prompt is wiped
    EXPECT_EQ(last.marker_attr[4], lit_scroll);
    EXPECT_EQ(memory.page_table[10], memory.io_page);
    EXPECT_EQ(disasm_cursor, 0xA002);
}

TEST_F(MemoryManagerTest, MonitorFieldMapsBothPagesInsideTheBank)
{
    run("\t\t\t\t+");
    EXPECT_EQ(moments.back().pages[14], memory.monitor_bank[1]);
    EXPECT_EQ(moments.back().pages[15], memory.monitor_bank[1]);
    EXPECT_EQ(moments.back().rows[7].substr(75, 2), " 1");
}

TEST_F(MemoryManagerTest, LoadAtFFFAStopsAtTheEndOfMemory)
{
    write_file("ten.bin", Image{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    poke(0x0000, {0x77});
    run("lten.bin\rFFFA\r ");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(memory.monitor_bank[0][0xFFA + i], 1u + i);  // the monitor page takes it
    EXPECT_EQ(cell_at(0x0000), 0x77u);
    const Moment& waiting = moments[moments.size() - 2];
    EXPECT_EQ(waiting.rows[17].substr(3, 25), "Enter file name: ten.bin ");
    EXPECT_EQ(waiting.rows[18].substr(3, 27), "Enter address (from): FFFA ");
    EXPECT_EQ(waiting.rows[19].substr(3, 10), "Completed ");
    EXPECT_EQ(waiting.rows[20].substr(3, 18), "<space> to resume ");
    for (int row = 17; row <= 20; ++row)
        EXPECT_EQ(moments.back().rows[row].substr(3, 37), std::string(37, ' '));
}

TEST_F(MemoryManagerTest, LoadGoesStraightIntoTheCells)
{
    // 0xA7E5 through io_write would remap the window: straight into the cell
    // it stays a plain byte.
    write_file("io.bin", Image{0x03});
    const cell* window = memory.page_table[6];
    run("lio.bin\rA7E5\r ");
    EXPECT_EQ(memory.io_page[0x7E5], 0x03u);
    EXPECT_EQ(memory.page_table[6], window);
}

TEST_F(MemoryManagerTest, LoadOfAMissingFile)
{
    poke(0x2000, {0x11});
    run("lmissing.bin\r2000\rxy ");
    EXPECT_EQ(cell_at(0x2000), 0x11u);
    const Moment& waiting = moments[moments.size() - 2];
    EXPECT_EQ(waiting.rows[19].substr(3, 10), "Error !!! ");
    EXPECT_EQ(moments.size(), 1 + 12 + 5 + 3 + 1u);  // x and y do not resume
}

struct SaveCase {
    const char* from;
    const char* to;
    std::string bytes;
};

TEST_F(MemoryManagerTest, SaveWritesFromToInclusive)
{
    poke(0x2000, {0x41, 0x42, 0x43});
    const SaveCase cases[] = {
        {"2000", "2002", "ABC"},
        {"2001", "2001", "B"},
        {"2002", "2000", ""},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.from);
        moments.clear();
        run(std::string("sout.bin\r") + c.from + "\r" + c.to + "\r ");
        EXPECT_EQ(read_file("out.bin"), c.bytes);
        EXPECT_EQ(moments[moments.size() - 2].rows[20].substr(3, 9), "Completed");
        EXPECT_EQ(moments[moments.size() - 2].rows[21].substr(3, 17), "<space> to resume");
    }
}

TEST_F(MemoryManagerTest, SaveIntoADirectoryThatDoesNotExist)
{
    run("sno/such/f\r0\r1\r ");
    EXPECT_EQ(moments[moments.size() - 2].rows[20].substr(3, 9), "Error !!!");
}

TEST_F(MemoryManagerTest, LongFileNameIsCutAt15Characters)
{
    poke(0x2000, {0x5A, 0xA5});
    run("sabcdefghijklmnopqrst\r2000\r2001\r ");
    EXPECT_EQ(read_file("abcdefghijklmno"), "\x5A\xA5");
    EXPECT_EQ(moments[moments.size() - 2].rows[17].substr(3, 33), "Enter file name: abcdefghijklmno ");
}

struct DumpCase {
    std::uint16_t cursor;
    std::vector<std::uint8_t> code;
    const char* listed;
    const char* dump;  // row 14, columns 42..80
};

TEST_F(MemoryManagerTest, DumpFollowsTheListingOutOfEachRow)
{
    poke(0x2000, {0x40, 0x7E, 0x20, 0x7D, 0x1F, 0x80, 0x12, 0x12});
    const std::string blank(39, ' ');
    const DumpCase cases[] = {
        // NEGA stays inside its 8-byte row: no dump line
        {0x2000, {}, "2000 40    NEGA", blank.c_str()},
        // LDX #1234 crosses into 2008: the row left is dumped, 7E as "."
        {0x2006, {0x8E, 0x12, 0x34}, "2006 8E    LDX  #1234", "2000 40 7E 20 7D 1F 80 8E 12  @. }.... "},
        // the last byte of a row leaves it too
        {0x2007, {0x5A}, "2007 5A    DECB", "2000 40 7E 20 7D 1F 80 8E 5A  @. }...Z "},
    };
    for (const DumpCase& c : cases) {
        SCOPED_TRACE(c.listed);
        console_reset();
        poke(c.cursor, c.code);
        disasm_cursor = c.cursor;
        scroll_windows();
        EXPECT_EQ(console_text(42, 25, 38).substr(0, std::string(c.listed).size()), c.listed);
        EXPECT_EQ(console_text(42, 14, 39), c.dump);
    }
    // The next line pushes both windows up one row.
    disasm_cursor = 0x2007;
    scroll_windows();
    EXPECT_EQ(console_text(42, 24, 15), "2007 5A    DECB");
    EXPECT_EQ(console_text(42, 13, 4), "2000");
    EXPECT_EQ(console_cell(80, 25).ch, ' ');
}

// j takes what the console's prompts take: hex, a symbol, symbol+offset,
// "$" for hex a symbol would shadow, a signed number; a name that is not
// defined, or nothing typed, keeps the address.
TEST_F(MemoryManagerTest, JumpTakesNamesAsTheConsoleDoes)
{
    symbols.list = {{"CAFE", 0x1234, true}, {"start", 0xC000, true}};
    const struct {
        const char* typed;
        std::uint16_t cursor;
    } cases[] = {
        {"j3000\r", 0x3000}, {"jstart\r", 0xC000}, {"jstart+10\r", 0xC010}, {"jCAFE\r", 0x1234},
        {"j$CAFE\r", 0xCAFE}, {"j-1\r", 0xFFFF},    {"jnowhere\r", 0},       {"j\r", 0},
    };
    // 0: where the listing stood, as after a j with nothing typed.
    run("j\r");
    const std::string kept = console_text(42, 25, 4);
    for (const auto& c : cases) {
        console_reset();
        run(c.typed);
        char listed[8];
        std::snprintf(listed, sizeof listed, "%04X", c.cursor);
        EXPECT_EQ(console_text(42, 25, 4), c.cursor ? listed : kept) << c.typed;  // the listing goes on from there
    }
    symbols = SymbolTable{};
}

}  // namespace
