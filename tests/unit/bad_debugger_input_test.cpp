// Bad input to the debugger: S-record files, memory portion files and the
// names typed for them, and key sequences that would keep a run going. Each
// row is one small fixture; the row says what memory holds afterwards and
// what the console told the user. Nothing may crash, hang or write past a
// buffer (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cpu/cpu_state.h"
#include "debugger/console.h"
#include "debugger/memory_manager.h"
#include "debugger/s19.h"
#include "memory/pages.h"
#include "app/console.h"
#include "app/host.h"
#include "support.h"

namespace {

bool cursor_on_screen()
{
    return console.column >= 1 && console.column <= console_columns && console.row >= 1 &&
           console.row <= console_rows;
}

// Runs with the current directory set to a fresh one of its own (the typed
// names are relative), and the console's key reads recorded.
struct InFreshDirectory {
    InFreshDirectory()
    {
        dir = temp_dir();
        EXPECT_NE(getcwd(previous, sizeof previous), nullptr);
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~InFreshDirectory() { EXPECT_EQ(chdir(previous), 0); }
    std::string dir;
    char previous[4096];
};

// Rows 18..22 of the memory manager's messages (columns 1..40, left of the
// disassembly) at the last read of a key while "<space> to resume" showed.
std::vector<std::string> message_rows;
int (*null_read_key)();

int recording_read_key()
{
    std::vector<std::string> rows;
    bool waiting = false;
    for (int row = 18; row <= 22; ++row) {
        std::string left = console_line(row).substr(0, 40);
        rows.push_back(left.substr(0, left.find_last_not_of(' ') + 1));
        waiting |= rows.back().find("<space> to resume") != std::string::npos;
    }
    if (waiting)
        message_rows = rows;
    return null_read_key();
}

struct BadDebuggerInput : ::testing::Test {
    void SetUp() override { fresh(); }
    // A fresh machine puts the null host back: the recording goes in after it.
    static void fresh()
    {
        fresh_machine();
        console_clear_keys();
        console_reset();
        null_read_key = host.console_read_key;
        host.console_read_key = recording_read_key;
        cpu_state.PC = 0x2000;
        cpu_state.S = 0x3000;
    }
    void TearDown() override
    {
        console_clear_keys();
        host.console_read_key = null_read_key;
    }
};

struct S19Case {
    const char* what;
    std::string text;
    std::map<std::uint32_t, std::uint8_t> cells;  // addresses that must hold these afterwards
};

}  // namespace

TEST_F(BadDebuggerInput, SRecordFiles)
{
    const std::string long_data = [] {
        std::string s;
        for (int i = 0; i < 50000; ++i)
            s += "AB";
        return s;
    }();
    const S19Case cases[] = {
        {"non-hex count", "S1ZZ2000AABB\n", {{0x2000, 0x00}}},
        {"non-hex address", "S105QQQQAABB\n", {{0x2000, 0x00}, {0x0000, 0x00}}},
        {"non-hex data cuts the record", "S1062000AAZZBBCC\n", {{0x2000, 0xAA}, {0x2001, 0x00}, {0x2002, 0x00}}},
        {"count 2: no data", "S1022000AA\n", {{0x2000, 0x00}}},
        {"count 0: no data", "S1002000AABB\n", {{0x2000, 0x00}}},
        {"record cut by the end of the file", "S1132000AABB", {{0x2000, 0xAA}, {0x2001, 0xBB}, {0x2002, 0x00}}},
        {"count cut by the end of the file", "S11", {{0x2000, 0x00}}},
        {"address wraps past FFFF", "S105FFFF112233\n", {{0x0000, 0x22}, {0x0001, 0x00}}},
        {"line of 100 kB: the count's bytes, then the next record",
         "S1FF2000" + long_data + "\nS1042100CD\n",
         {{0x2000, 0xAB}, {0x20FB, 0xAB}, {0x20FC, 0x00}, {0x2100, 0xCD}}},
        {"100 kB of garbage before a record", std::string(100000, '#') + "S1042000CD",
         {{0x2000, 0xCD}}},
        {"no S9 and no newline", "S1042000CD", {{0x2000, 0xCD}}},
        {"binary garbage with NULs", std::string("\0\xFFS\0S1\x01\x02", 9) + "S1042000CD\n",
         {{0x2000, 0xCD}}},
        {"empty file", "", {{0x2000, 0x00}}},
    };
    for (const S19Case& c : cases) {
        fresh();
        poke(0x0000, std::vector<std::uint8_t>(0x200, 0));
        poke(0x2000, std::vector<std::uint8_t>(0x200, 0));
        const cell monitor_top = memory.monitor_bank[0][0xFFF];
        const std::string path = temp_dir() + "/f.s19";
        write_file(path, c.text);
        console_reset();
        EXPECT_EQ(load_s19(path.c_str()), 0) << c.what;
        for (auto [address, value] : c.cells)
            EXPECT_EQ(cell_at(address), value) << c.what << " at " << std::hex << address;
        EXPECT_EQ(memory.monitor_bank[0][0xFFF], monitor_top) << c.what << ": the monitor page drops stores";
        EXPECT_TRUE(cursor_on_screen()) << c.what;
    }
}

TEST_F(BadDebuggerInput, SRecordFilesThatCannotBeLoaded)
{
    struct Case {
        const char* what;
        std::function<std::string(const std::string& dir)> file;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", [](const std::string& d) { return d + "/none.s19"; }, "No such file or directory"},
        {"a directory", [](const std::string& d) { return d; }, "Is a directory"},
        {"a FIFO, which would block",
         [](const std::string& d) {
             EXPECT_EQ(mkfifo((d + "/p").c_str(), 0644), 0);
             return d + "/p";
         },
         "Not a regular file"},
        {"a device that never ends", [](const std::string&) { return std::string("/dev/zero"); },
         "Not a regular file"},
        {"larger than any S-record file of 64 KB",
         [](const std::string& d) {
             write_file(d + "/big.s19", std::string("S1042000CD\n"));
             EXPECT_EQ(truncate((d + "/big.s19").c_str(), off_t{1} << 32), 0);
             return d + "/big.s19";
         },
         "File too large"},
    };
    for (const Case& c : cases) {
        fresh();
        const std::string dir = temp_dir();
        const std::string path = c.file(dir);
        console_goto(1, 1);
        EXPECT_EQ(load_s19(path.c_str()), -1) << c.what;
        EXPECT_EQ(cell_at(0x2000), 0xAAu) << c.what << ": nothing is loaded";
        const std::string shown = console_line(2) + console_line(3);
        EXPECT_NE(shown.find(path + ": " + c.reason), std::string::npos) << c.what << ": " << shown;
        unlink((dir + "/big.s19").c_str());
    }
}

TEST_F(BadDebuggerInput, SRecordNameLongerThanItsBuffer)
{
    // 300 characters typed where 255 fit: the name is cut, the rest of the
    // typing is refused, and the loader opens the cut name.
    InFreshDirectory here;
    const std::string name(255, 'n');
    write_file(name, std::string("S1042000CD\n"));
    console_queue_key('l');
    console_queue_text(std::string(300, 'n').c_str());
    console_queue_text("\r  q");
    debugger_console();
    EXPECT_EQ(cell_at(0x2000), 0xCDu);
}

TEST_F(BadDebuggerInput, MemoryPortionFiles)
{
    struct Case {
        const char* what;
        std::function<void()> files;  // made in the current directory
        std::string keys;             // typed in the memory manager, then space and q
        const char* message;          // the line above "<space> to resume"; nullptr: cancelled, none
        std::map<std::uint32_t, std::uint8_t> cells;
    };
    const Case cases[] = {
        {"load of a missing file", [] {}, "lmissing.bin\r2000\r", "Error !!! No such file or directory",
         {{0x2000, 0x11}}},
        {"load of a directory", [] { ASSERT_EQ(mkdir("d", 0755), 0); }, "ld\r2000\r", "Error !!! Is a directory",
         {{0x2000, 0x11}}},
        {"load of a FIFO, which would block", [] { ASSERT_EQ(mkfifo("p", 0644), 0); }, "lp\r2000\r",
         "Error !!! Not a regular file", {{0x2000, 0x11}}},
        {"load of a device", [] {}, "l/dev/zero\r2000\r", "Error !!! Not a regular file", {{0x2000, 0x11}}},
        {"load larger than the space to FFFF",
         [] { write_file("big.bin", Image(100000, 0x5A)); }, "lbig.bin\rFF00\r", "Completed",
         {{0xFF00, 0x5A}, {0xFFFF, 0x5A}, {0x0000, 0x11}, {0x2000, 0x11}}},
        {"300-character name loads its first 15",
         [] { write_file(std::string(15, 'a'), Image{0x42}); },
         "l" + std::string(300, 'a') + "\r2000\r", "Completed", {{0x2000, 0x42}}},
        {"300-character name saves under its first 15",
         [] {}, "s" + std::string(300, 'b') + "\r2000\r2000\r", "Completed", {{0x2000, 0x11}}},
        {"save under a regular file", [] { write_file("plain", Image{1}); }, "splain/x\r2000\r2001\r",
         "Error !!! Not a directory", {{0x2000, 0x11}}},
        {"save with an empty name", [] {}, "s\r2000\r2001\r", "Error !!! No such file or directory",
         {{0x2000, 0x11}}},
        {"save on a full disk", [] {}, "s/dev/full\r2000\r2001\r", "Error !!! No space left on device",
         {{0x2000, 0x11}}},
        {"load cancelled with Escape at the name", [] { write_file("f", Image{0x42}); }, "lf\x1b", nullptr,
         {{0x2000, 0x11}}},
        {"load cancelled with Escape at the address", [] { write_file("f", Image{0x42}); },
         "lf\r20\x1b", nullptr, {{0x2000, 0x11}, {0x0000, 0x11}}},
        {"save cancelled with Escape at the last address", [] { write_file("keep", Image{7, 7}); },
         "skeep\r2000\r20\x1b", nullptr, {{0x2000, 0x11}}},
    };
    for (const Case& c : cases) {
        fresh();
        message_rows.clear();
        poke(0x0000, {0x11});
        poke(0x2000, {0x11});
        InFreshDirectory here;
        c.files();
        console_queue_text(c.keys.c_str());
        console_queue_text(" q");
        memory_manager();
        std::string shown;
        for (const std::string& row : message_rows)
            shown += row + "\n";
        if (c.message) {
            EXPECT_NE(shown.find(std::string(c.message) + "\n"), std::string::npos) << c.what << ":\n" << shown;
        } else {
            EXPECT_EQ(shown.find("Error !!!"), std::string::npos) << c.what << ":\n" << shown;
            EXPECT_EQ(shown.find("Completed"), std::string::npos) << c.what << ":\n" << shown;
        }
        for (auto [address, value] : c.cells)
            EXPECT_EQ(cell_at(address), value) << c.what << " at " << std::hex << address;
        EXPECT_TRUE(cursor_on_screen()) << c.what;
        if (std::string(c.what).find("saves") != std::string::npos) {
            EXPECT_EQ(read_file(std::string(15, 'b')), "\x11") << c.what;
        }
        if (std::string(c.what).find("save cancelled") != std::string::npos) {
            EXPECT_EQ(read_file("keep"), "\x07\x07") << c.what << ": the file was touched";
        }
    }
}

TEST_F(BadDebuggerInput, EndlessRunWithKeysTypedMeanwhile)
{
    // BRA * never reaches the u command's stop; keys other than Escape are
    // waiting. Each poll drops one, and the run ends with the last.
    poke(0x2000, {0x20, 0xFE});
    // Counted polls: should the run ignore the keys again, it is cut off
    // here and fails instead of hanging the tests.
    static int polls;
    static bool (*null_poll)();
    polls = 0;
    null_poll = host.console_escape_pressed;
    host.console_escape_pressed = [] { return ++polls > 100 || null_poll(); };
    console_queue_text("uxyz");
    debugger_console();
    EXPECT_EQ(polls, 4);  // x, y and z dropped, then the empty queue
    EXPECT_EQ(cpu_state.PC, 0x2000u);
    EXPECT_TRUE(console_queue_empty());
}
