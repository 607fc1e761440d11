#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "memory/pages.h"
#include "support.h"

static const char* expected_stdout_tail =
    "\n\nAide rapide: [ESC] Appel du menu / Activate menu"
    "\n             [F9] Menu des Options / Option Menu"
    "\n             [F10] Debogueur / Debugger"
    "\n\nAppuyez sur une touche / Hit any key!\n"
    "Allocated 16ko ROM Bank[0]\nAllocated 16ko ROM Bank[1]\n"
    "Allocated 16ko ROM Bank[2]\nAllocated 16ko ROM Bank[3]\n"
    "Allocated 16ko RAM Bank[0]\nAllocated 16ko RAM Bank[1]\n"
    "Allocated 16ko RAM Bank[2]\nAllocated 16ko RAM Bank[3]\n"
    "Allocated 16ko RAM Bank[4]\nAllocated 16ko RAM Bank[5]\n"
    "Allocated 16ko RAM Bank[6]\nAllocated 16ko RAM Bank[7]\n"
    "Allocated 16ko Non accessible RAM \n"
    "Allocated 4ko Non accessible RAM \n"
    "Allocated 8ko MONITOR Bank[0]\nAllocated 8ko MONITOR Bank[1]\n";

// A monitor that loops on itself at 0xF000.
static Image looping_monitor() { return monitor_with_program(0xF000, {0x7E, 0xF0, 0x00}); }

TEST(StartUp, PrintsBannerHelpAndAllocationsThenRuns)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    const RunResult r = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 7), "mo6box ");
    const std::string tail = expected_stdout_tail;
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_EQ(r.err, "");
}

TEST(StartUp, MissingImageEndsWithStatusOneAfterTheOnesBefore)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", looping_monitor()}}, {"prefs.bin"});
    const RunResult r = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(0, 29), "Manque le fichier :prefs.bin\n");
    EXPECT_NE(r.out.find("Allocated 8ko MONITOR Bank[1]\n"), std::string::npos);
}

TEST(StartUp, DirectoryInPlaceOfAnImageCountsAsMissing)
{
    const std::string dir = make_rom_dir({}, {"b01.bin"});
    ASSERT_EQ(system(("mkdir " + dir + "/b01.bin").c_str()), 0);
    const RunResult r = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(0, 27), "Manque le fichier :b01.bin\n");
}

TEST(StartUp, LoadsImagesShortOnesPaddedAndPatchesTheMonitor)
{
    Image b128(16384);
    for (std::size_t i = 0; i < b128.size(); ++i)
        b128[i] = static_cast<std::uint8_t>(i * 7);
    Image b01(12287, 0x5C);  // one byte short
    Image mon0(4096, 0x00);
    const std::string dir = make_rom_dir({{"b128.bin", b128}, {"b01.bin", b01}, {"mon_0.bin", mon0}});
    fresh_machine();
    load_rom_images(dir);
    patch_monitor();
    EXPECT_EQ(memory.rom_bank[0][1000], (1000 * 7) & 0xFFu);
    EXPECT_EQ(memory.rom_bank[2][12286], 0x5Cu);
    EXPECT_EQ(memory.rom_bank[2][12287], 0xFFu);
    const std::uint8_t patched[] = {0x7E, 0xF3, 0xB2};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read_byte(0xF34C + i), patched[i]);
    EXPECT_EQ(read_byte(0xF3FD), 0x02);
    EXPECT_EQ(read_byte(0xF3FE), 0x39);
    EXPECT_EQ(memory.monitor_bank[1][0x3FD], 0xFFu);  // the patches are in monitor bank 0 only
}

TEST(CommandLine, BadFlagsAnswerWithOneLineAndStatusTwo)
{
    const char* bad[][2] = {{"--frobnicate", ""}, {"--scale", "0"}, {"--scale", "x"},
                            {"--frames", "-3"}, {"--exit-on", "12"}, {"--exit-on", "zz=1"},
                            {"--rom-dir", nullptr}};
    for (auto& b : bad) {
        std::vector<std::string> args{b[0]};
        if (b[1] && *b[1])
            args.push_back(b[1]);
        const RunResult r = run_mo6box(args);
        EXPECT_EQ(r.status, 2) << b[0];
        EXPECT_EQ(r.err.find("usage: mo6box"), std::string::npos) << b[0];
        EXPECT_NE(r.err.find("try --help"), std::string::npos) << b[0];
    }
    EXPECT_EQ(run_mo6box({"--version"}).status, 0);
    EXPECT_NE(run_mo6box({"--help"}).out.find("--headless"), std::string::npos);
    // --help and --version answer only when every other word is good.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version", "--frobnicate"},
                                                 {"--frobnicate", "--version"}, {"--help", "--scale", "0"},
                                                 {"--version", "notes.txt"}}) {
        const RunResult r = run_mo6box(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
        EXPECT_EQ(r.out, "") << args[0] << " " << args[1];
    }
}

namespace {

enum class Set { none, partial, full };

void put_rom_set(const std::string& dir, Set set)
{
    if (set == Set::none)
        return;
    std::filesystem::create_directories(dir);
    const std::string made = make_rom_dir({{"mon_0.bin", looping_monitor()}}, set == Set::partial
                                                                                   ? std::vector<std::string>{"mon_1.bin"}
                                                                                   : std::vector<std::string>{});
    for (const auto& entry : std::filesystem::directory_iterator(made))
        std::filesystem::copy_file(entry.path(), dir + "/" + entry.path().filename().string());
}

}  // namespace

// A copy of the program in ROOT/bin, its firmware in ROOT/share/mo6box/roms
// as an install puts it, the user's own images under XDG_DATA_HOME: the
// images come whole from the first directory that holds all six.
TEST(StartUp, RomImagesFromTheFirstDirectoryHoldingAllSix)
{
    struct Case {
        const char* what;
        Set here, user, firmware;
        bool rom_dir_flag;       // --rom-dir names the current directory
        const char* used;        // "here", "user", "firmware", or "" for none
    };
    const Case cases[] = {
        {"current directory first", Set::full, Set::full, Set::full, false, "here"},
        {"a partial set is passed over", Set::partial, Set::full, Set::full, false, "user"},
        {"installed firmware last", Set::partial, Set::partial, Set::full, false, "firmware"},
        {"no user directory", Set::none, Set::none, Set::full, false, "firmware"},
        {"--rom-dir alone counts", Set::partial, Set::full, Set::full, true, ""},
        {"nothing anywhere", Set::partial, Set::none, Set::none, false, ""},
    };
    for (const Case& c : cases) {
        const std::string root = temp_dir();
        std::filesystem::create_directories(root + "/bin");
        std::filesystem::copy_file(MO6_BINARY_DIR "/mo6box", root + "/bin/mo6box");
        const std::string here = root + "/work", user = root + "/data/mo6box/roms",
                          firmware = root + "/share/mo6box/roms";
        std::filesystem::create_directories(here);
        put_rom_set(here, c.here);
        put_rom_set(user, c.user);
        put_rom_set(firmware, c.firmware);
        std::vector<std::string> args{"--headless", "--frames", "1"};
        if (c.rom_dir_flag)
            args.insert(args.end(), {"--rom-dir", here});
        const RunResult r = run_program(root + "/bin/mo6box", args, here, {{"XDG_DATA_HOME", root + "/data"}});
        const std::string used = *c.used == 'h' ? here : *c.used == 'u' ? user : firmware;
        if (*c.used) {
            EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
            EXPECT_NE(r.out.find("\nROM images from " + used + "\n"), std::string::npos) << c.what << ": " << r.out;
            EXPECT_EQ(r.err, "") << c.what;
            continue;
        }
        if (!c.rom_dir_flag && std::filesystem::exists(MO6_DATA_DIR "/roms/mon_0.bin"))
            continue;  // the firmware installed on this machine is found
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err.substr(0, 29), "Manque le fichier :mon_1.bin\n") << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("  " + here + " ("), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("    mon_1.bin     missing (4096 bytes expected)\n"), std::string::npos) << c.what;
        if (c.rom_dir_flag) {
            EXPECT_EQ(r.err.find(user), std::string::npos) << c.what << ": only that directory is searched";
            EXPECT_NE(r.err.find("mo6box --rom-dir " + firmware + "\n"), std::string::npos) << c.what << ": " << r.err;
        } else {
            EXPECT_NE(r.err.find("  " + user + " (your ROM directory): no such directory\n"), std::string::npos)
                << c.what << ": " << r.err;
            EXPECT_NE(r.err.find("make install"), std::string::npos) << c.what;
        }
    }
}
