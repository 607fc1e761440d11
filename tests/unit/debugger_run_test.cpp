// The debugger in a headless run of the program: F10 from a key script opens
// the console between frames, its commands change the machine, and q lets the
// machine run on from there.
#include <gtest/gtest.h>

#include <string>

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
