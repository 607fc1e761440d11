// The command line by the usual conventions: --flag VALUE and --flag=VALUE,
// -h, "--" before words that look like flags, and files named without a flag
// taken by their extension.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "support.h"

namespace {

std::string looping_roms() { return make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x7E, 0xF0, 0x00})}}); }

off_t file_size(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

}  // namespace

TEST(CommandLine, ValuesJoinedOrApart)
{
    const std::string roms = looping_roms();
    struct Case {
        const char* what;
        std::vector<std::string> args;  // "@" stands for the dump's path
    };
    const Case cases[] = {
        {"apart", {"--rom-dir", roms, "--headless", "--frames", "2", "--dump-ram", "@"}},
        {"joined", {"--rom-dir=" + roms, "--headless", "--frames=2", "--dump-ram=@"}},
        {"abbreviated", {"--rom=" + roms, "--headl", "--fr", "2", "--dump=@"}},
    };
    for (const Case& c : cases) {
        const std::string dump = temp_dir() + "/ram";
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            std::string s = a;
            const auto at = s.find('@');
            if (at != std::string::npos)
                s.replace(at, 1, dump);
            args.push_back(s);
        }
        const RunResult r = run_mo6box(args);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(file_size(dump), 131072) << c.what;
    }
}

TEST(CommandLine, HelpListsFlagsKeysAndImages)
{
    for (const char* flag : {"-h", "--help"}) {
        const RunResult r = run_mo6box({flag});
        EXPECT_EQ(r.status, 0) << flag;
        EXPECT_EQ(r.err, "") << flag;
        for (const char* text : {"usage: mo6box", "--exit-on", "--load-state", "F7", "F11", "F12", "Alt+P",
                                 "Alt+Shift+R", "Alt+Backspace", "b128.bin", "extramon.bin", "b01.bin",
                                 "prefs.bin", "mon_0.bin", "mon_1.bin"})
            EXPECT_NE(r.out.find(text), std::string::npos) << flag << " lacks " << text;
    }
}

// The emulator's keys listed are the ones in force: the settings file's
// bindings, read before the flags.
TEST(CommandLine, HelpListsTheKeysAsTheSettingsBindThem)
{
    const std::string config = temp_dir();
    std::filesystem::create_directories(config + "/mo6box");
    write_file(config + "/mo6box/mo6box.ini", std::string("[hotkeys]\nscreenshot = Ctrl+F12\npause = none\n"));
    const RunResult r = run_mo6box({"--help"}, "", {{"XDG_CONFIG_HOME", config}});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* line : {"  Escape               main menu", "  F9                   options menu",
                             "  F10                  debugger", "  Ctrl+F12             the screen as a numbered PNG",
                             "  none                 pause or go on", "  F11, Alt+Enter       full screen on or off"})
        EXPECT_NE(r.out.find(line), std::string::npos) << "lacks \"" << line << "\":\n" << r.out;
    EXPECT_EQ(r.out.find("Alt+P"), std::string::npos) << r.out;
}

// A word without a flag goes by its extension; the file is then opened as the
// flag would open it, so a missing one names what it was taken for.
TEST(CommandLine, FilesTakenByTheirExtension)
{
    const std::string roms = looping_roms();
    const std::string dir = temp_dir();
    write_file(dir + "/game.K7", Image{0x3C, 0x5A});
    write_file(dir + "/game.m5", Image(8192, 0x12));
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* error;  // "" for none, else a part of the one line
    };
    const Case cases[] = {
        {{dir + "/game.K7"}, 0, ""},
        {{dir + "/game.m5", dir + "/game.K7"}, 0, ""},
        {{dir + "/missing.k7"}, 2, "cannot open tape"},
        {{dir + "/missing.M5"}, 2, "cannot open cartridge"},
        {{dir + "/missing.m6s"}, 2, "missing.m6s: No such file or directory"},
        {{"--", "-odd.k7"}, 2, "cannot open tape -odd.k7"},
        {{"--", "--frames=9"}, 2, "not a tape"},  // after "--" no word is a flag
        {{dir + "/notes.txt"}, 2, "not a tape (.k7), cartridge (.m5) or snapshot (.m6s)"},
        {{"k7"}, 2, "not a tape"},
        {{".k7"}, 2, "not a tape"},
        {{dir + "/game.K7", "--tape", dir + "/game.K7"}, 2, "more than one tape"},
        {{dir + "/game.m5", dir + "/other.m5"}, 2, "more than one cartridge"},
        {{"a.m6s", "b.m6s"}, 2, "more than one snapshot"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--rom-dir", roms, "--headless", "--frames", "2"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const RunResult r = run_mo6box(args, dir);
        const std::string what = c.words.back();
        EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
        if (*c.error)
            EXPECT_NE(r.err.find(c.error), std::string::npos) << what << ": " << r.err;
        else
            EXPECT_EQ(r.err, "") << what;
    }
}
