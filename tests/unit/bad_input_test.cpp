// Outside data the program reads at start: every ROM image case and every
// command-line flag with a bad value ends with a clear answer, never a crash.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support.h"

namespace {

struct RomCase {
    const char* what;
    std::function<void(const std::string& dir)> spoil;  // applied to a good directory
    int status;
    const char* error;  // exact error stream
};

Image looping_monitor() { return monitor_with_program(0xF000, {0x7E, 0xF0, 0x00}); }

}  // namespace

TEST(BadInput, RomImages)
{
    const RomCase cases[] = {
        {"missing", [](const std::string& d) { unlink((d + "/b128.bin").c_str()); }, 1,
         "Manque le fichier :b128.bin"},
        {"empty", [](const std::string& d) { write_file(d + "/extramon.bin", Image{}); }, 0, ""},
        {"short", [](const std::string& d) { write_file(d + "/b01.bin", Image(7, 1)); }, 0, ""},
        {"huge", [](const std::string& d) { write_file(d + "/prefs.bin", Image(1 << 20, 0x12)); }, 0, ""},
        {"a directory",
         [](const std::string& d) {
             unlink((d + "/mon_1.bin").c_str());
             mkdir((d + "/mon_1.bin").c_str(), 0755);
         },
         1, "Manque le fichier :mon_1.bin"},
        {"a dangling link",
         [](const std::string& d) {
             unlink((d + "/mon_1.bin").c_str());
             if (symlink("nowhere", (d + "/mon_1.bin").c_str()) != 0)
                 FAIL();
         },
         1, "Manque le fichier :mon_1.bin"},
    };
    for (const RomCase& c : cases) {
        const std::string dir = make_rom_dir({{"mon_0.bin", looping_monitor()}});
        c.spoil(dir);
        const RunResult r = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "2"});
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.error) << c.what;
    }
}

TEST(BadInput, UnreadableRomImage)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string dir = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    chmod((dir + "/b01.bin").c_str(), 0);
    const RunResult r = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Manque le fichier :b01.bin");
}

TEST(BadInput, RomDirectoryThatDoesNotExist)
{
    const RunResult r = run_mo6box({"--rom-dir", "/nonexistent/roms", "--headless", "--frames", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Manque le fichier :b128.bin");
}

TEST(BadInput, FlagValues)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--scale", "9"},          {"--scale", "-1"},        {"--scale", "2x"},
        {"--frames", ""},          {"--frames", "99999999999999999999"},
        {"--exit-on", "=1"},       {"--exit-on", "10000=1"}, {"--exit-on", "1000=100"},
        {"--exit-on", "1000="},    {"--headless", "--frames"}, {"-x"}, {"headless"},
    };
    for (const auto& args : bad) {
        const RunResult r = run_mo6box(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_EQ(r.err.substr(0, 8), "mo6box: ") << args[0];
        EXPECT_NE(r.err.find("usage: mo6box"), std::string::npos) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
    }
}
