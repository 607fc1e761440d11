// The debugger in a headless run of the program: F10 from a key script opens
// the console between frames, its commands change the machine, and q lets the
// machine run on from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support.h"

TEST(DebuggerRun, LoadSetPcAndQuitRunsTheLoadedProgram)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x20, 0xFE})},
                                          {"mon_1.bin", monitor_with_program(0xF000, {0x20, 0xFE})}});
    // 2000: LDA #$5A; STA $2100; BRA *
    write_file(dir + "/prog.s19", std::string("S00600004844521B\nS10A2000865AB7210020FE00\nS9030000FC\n"));
    write_file(dir + "/keys.txt", std::string("3 tap F10\n3 console lprog.s19\\n  p2000\\n q\n"));
    const RunResult r = run_mo6box({"--headless", "--rom-dir", dir, "--keys", dir + "/keys.txt", "--frames", "20",
                                    "--exit-on", "2100=5A"},
                                   dir);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(DebuggerRun, AnExhaustedScriptLeavesTheConsole)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x20, 0xFE})},
                                          {"mon_1.bin", monitor_with_program(0xF000, {0x20, 0xFE})}});
    // A never-ending u run, a prompt and the memory manager's wait for a
    // space, with no key left: each backs out, and the run reaches its end.
    write_file(dir + "/keys.txt", std::string("3 tap F10\n3 console u\n20 tap F10\n20 console mlmissing\\n\n"));
    const RunResult r =
        run_mo6box({"--headless", "--rom-dir", dir, "--keys", dir + "/keys.txt", "--frames", "40"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
}

namespace {

std::vector<std::string> screens_of(const std::string& log)
{
    std::vector<std::string> screens;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = at;
        for (int line = 0; line < 25 && end != std::string::npos; ++line)
            end = log.find('\n', end) == std::string::npos ? std::string::npos : log.find('\n', end) + 1;
        if (end == std::string::npos) {
            ADD_FAILURE() << "a screen of fewer than 25 lines at byte " << at;
            break;
        }
        screens.push_back(log.substr(at, end - at));
        at = end;
    }
    return screens;
}

}  // namespace

// --console-log: every screen the console shows while waiting for a key, as
// 25 lines of UTF-8, one after the other; a screen shown again unchanged is
// not repeated.
TEST(DebuggerRun, ConsoleLogHoldsEachScreenShown)
{
    // F000: NOP; NOP; BRA F000. Step twice, r (its screen, then one key
    // back), m (the memory manager with its boxes, q back), then Escape out.
    const Image monitor = monitor_with_program(0xF000, {0x12, 0x12, 0x20, 0xFC});
    const std::string dir = make_rom_dir({{"mon_0.bin", monitor}, {"mon_1.bin", monitor}});
    write_file(dir + "/keys.txt", std::string("3 tap F10\n3 console ssr mq\\e\n"));
    const RunResult r = run_mo6box({"--headless", "--rom-dir", dir, "--keys", dir + "/keys.txt", "--frames", "10",
                                    "--console-log", dir + "/console.txt"},
                                   dir);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> screens = screens_of(read_file(dir + "/console.txt"));
    // The first screen, two steps, r and the screen back, m and the screen back.
    ASSERT_EQ(screens.size(), 7u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(screens[i].substr(0, 5), "PC : ") << i;
    EXPECT_NE(screens[0].substr(0, 9), screens[1].substr(0, 9));  // each step moves PC
    EXPECT_NE(screens[1].substr(0, 9), screens[2].substr(0, 9));
    EXPECT_EQ(screens[3].substr(0, 7), "PIA SYS");
    EXPECT_EQ(screens[4], screens[2]);
    EXPECT_NE(screens[5].find("Memory Manager"), std::string::npos);
    EXPECT_NE(screens[5].find("\u250C\u2500"), std::string::npos) << screens[5];  // a box corner, in UTF-8
    EXPECT_EQ(screens[6], screens[2]);
    for (const std::string& s : screens)
        EXPECT_EQ(s.find(" \n"), std::string::npos) << "blanks at a line end:\n" << s;
}

TEST(DebuggerRun, ConsoleLogThatCannotBeWritten)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x20, 0xFE})}});
    write_file(dir + "/keys.txt", std::string("3 tap F10\n3 console s\n"));
    for (const char* path : {"/nonexistent/console.txt", "/dev/full"}) {
        const RunResult r = run_mo6box({"--headless", "--rom-dir", dir, "--keys", dir + "/keys.txt", "--frames", "10",
                                        "--console-log", path});
        EXPECT_EQ(r.status, 1) << path;
        EXPECT_EQ(r.err.substr(0, 21 + std::strlen(path)), std::string("mo6box: cannot write ") + path) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}
