// What the flags ask to be written at exit: a file that cannot be written is
// reported and the run does not end with the status of success.
#include <gtest/gtest.h>

#include "support.h"

TEST(ExitOutputs, UnwritableOutputsFailTheRun)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x7E, 0xF0, 0x00})}});
    const std::string nowhere = "/nonexistent/dir/out";
    const char* flags[] = {"--screenshot", "--dump-ram"};
    for (const char* flag : flags) {
        const RunResult r = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "2", flag, nowhere});
        EXPECT_EQ(r.status, 1) << flag;
        EXPECT_NE(r.err.find("mo6box: cannot write " + nowhere), std::string::npos) << flag << ": " << r.err;
    }
    const std::string out = temp_dir();
    const RunResult ok = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "2", "--screenshot",
                                     out + "/s.png", "--dump-ram", out + "/ram.bin"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(read_file(out + "/ram.bin").size(), 131072u);
    EXPECT_EQ(read_file(out + "/s.png").substr(1, 3), "PNG");
}

TEST(ExitOutputs, SoundFileOnAFullDiskFailsTheRun)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x7E, 0xF0, 0x00})}});
    const RunResult r = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "100", "--wav", "/dev/full"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("mo6box: cannot write /dev/full"), std::string::npos) << r.err;
}
