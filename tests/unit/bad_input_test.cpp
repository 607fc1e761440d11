// Outside data given to the program as a whole: ROM images, flags with bad
// values, the tape, cartridge and key script named on the command line, and
// an I/O log that cannot be created. Each ends with a clear answer or runs
// on as the machine would, never with a crash.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "support.h"

namespace {

struct RomCase {
    const char* what;
    std::function<void(const std::string& dir)> spoil;  // applied to a good directory
    int status;
    const char* error;  // the error stream: all of it with status 0, its first line with 1
    const char* listed; // with status 1: the account's line on the image
};

Image looping_monitor() { return monitor_with_program(0xF000, {0x7E, 0xF0, 0x00}); }

}  // namespace

TEST(BadInput, RomImages)
{
    const RomCase cases[] = {
        {"missing", [](const std::string& d) { unlink((d + "/b128.bin").c_str()); }, 1,
         "Manque le fichier :b128.bin\n", "    b128.bin      missing (16384 bytes expected)\n"},
        {"empty", [](const std::string& d) { write_file(d + "/extramon.bin", Image{}); }, 0,
         "mo6box: warning: extramon.bin holds 0 bytes of 16384; the rest reads as FF\n", ""},
        {"short", [](const std::string& d) { write_file(d + "/b01.bin", Image(7, 1)); }, 0,
         "mo6box: warning: b01.bin holds 7 bytes of 12288; the rest reads as FF\n", ""},
        // Taken all the same, as a short one is, with a word.
        {"huge", [](const std::string& d) { write_file(d + "/prefs.bin", Image(1 << 20, 0x12)); }, 0,
         "mo6box: warning: prefs.bin holds 1048576 bytes, more than its 12288; the rest is not read\n", ""},
        {"one byte too long", [](const std::string& d) { write_file(d + "/mon_1.bin", Image(4097, 0x12)); }, 0,
         "mo6box: warning: mon_1.bin holds 4097 bytes, more than its 4096; the rest is not read\n", ""},
        {"a directory",
         [](const std::string& d) {
             unlink((d + "/mon_1.bin").c_str());
             mkdir((d + "/mon_1.bin").c_str(), 0755);
         },
         1, "Manque le fichier :mon_1.bin\n", "    mon_1.bin     not a regular file (4096 bytes expected)\n"},
        {"a FIFO",
         [](const std::string& d) {
             unlink((d + "/mon_0.bin").c_str());
             mkfifo((d + "/mon_0.bin").c_str(), 0644);
         },
         1, "Manque le fichier :mon_0.bin\n", "    mon_0.bin     not a regular file (4096 bytes expected)\n"},
        {"a dangling link",
         [](const std::string& d) {
             unlink((d + "/mon_1.bin").c_str());
             if (symlink("nowhere", (d + "/mon_1.bin").c_str()) != 0)
                 FAIL();
         },
         1, "Manque le fichier :mon_1.bin\n", "    mon_1.bin     missing (4096 bytes expected)\n"},
    };
    for (const RomCase& c : cases) {
        const std::string dir = make_rom_dir({{"mon_0.bin", looping_monitor()}});
        c.spoil(dir);
        const RunResult r = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "2"});
        EXPECT_EQ(r.status, c.status) << c.what;
        if (c.status == 0) {
            EXPECT_EQ(r.err, c.error) << c.what;
            continue;
        }
        EXPECT_EQ(r.err.substr(0, std::string(c.error).size()), c.error) << c.what;
        EXPECT_NE(r.err.find("  " + dir + " (--rom-dir):\n"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.listed), std::string::npos) << c.what << ": " << r.err;
        // The images that are there and whole are not listed.
        EXPECT_EQ(r.err.find("    b01.bin"), std::string::npos) << c.what;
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
    EXPECT_EQ(r.err.substr(0, 27), "Manque le fichier :b01.bin\n");
    EXPECT_NE(r.err.find("    b01.bin       cannot be read\n"), std::string::npos) << r.err;
}

TEST(BadInput, RomDirectoryThatDoesNotExist)
{
    const RunResult r = run_mo6box({"--rom-dir", "/nonexistent/roms", "--headless", "--frames", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(0, 28), "Manque le fichier :b128.bin\n");
    EXPECT_NE(r.err.find("  /nonexistent/roms (--rom-dir): no such directory\n"), std::string::npos) << r.err;
}

TEST(BadInput, FlagValues)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--scale", "9"},          {"--scale", "-1"},        {"--scale", "2x"},
        {"--frames", ""},          {"--frames", "99999999999999999999"},
        {"--exit-on", "=1"},       {"--exit-on", "10000=1"}, {"--exit-on", "1000=100"},
        {"--exit-on", "1000="},    {"--headless", "--frames"}, {"-x"}, {"headless"},
        // Numbers are the whole value: no second prefix, sign, space or exponent.
        {"--exit-on", "0x0x10=1"}, {"--exit-on", "$$10=1"},   {"--exit-on", "10=0x"},
        {"--exit-on", "$ 2000=5"}, {"--exit-on", "2000=$"},
        {"--exit-on", "10=+1"},    {"--exit-on", " 10=1"},    {"--exit-on", "10=1 "},
        {"--scale", "+2"},         {"--scale", " 2"},         {"--frames", "1e3"},
        {"--frames", "-0"},        {"--headless=yes"},        {"--frames=2", "--scale="},
        // An empty name is no file.
        {"--tape", ""},            {"--cart", ""},            {"--keys", ""},
        {"--screenshot", ""},      {"--wav", ""},             {"--dump-ram", ""},
        {"--rom-dir", ""},         {"--tape="},
        // The screenshot is PNG data: a name asking for another format is refused.
        {"--screenshot", "x.jpg"}, {"--screenshot", "dir.png/x.JPEG"},
        {"--volume", "101"},       {"--volume", "-1"},        {"--volume", "50%"},
        {"--volume", ""},          {"--fast-tape", "yes"},
    };
    for (const auto& args : bad) {
        const RunResult r = run_mo6box(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_EQ(r.err.substr(0, 8), "mo6box: ") << args[0];
        // One line naming the fault and where help is, not the whole usage.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("; try --help\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << args[0];
    }
}

namespace {

// A file of `size` bytes that takes no room on disk.
std::string sparse_file(const std::string& dir, off_t size)
{
    const std::string path = dir + "/huge";
    write_file(path, Image{});
    if (truncate(path.c_str(), size) != 0)
        ADD_FAILURE() << "cannot make " << path;
    return path;
}

struct MediaCase {
    const char* flag;
    const char* what;
    std::function<std::string(const std::string& dir)> file;
    int status;
    const char* error_start;  // the error stream starts with this
    const char* reason = "";  // and ends with the path and this
};

}  // namespace

TEST(BadInput, TapeAndCartridgeFlags)
{
    auto file = [](Image bytes) {
        return [bytes](const std::string& dir) {
            write_file(dir + "/f", bytes);
            return dir + "/f";
        };
    };
    auto a_directory = [](const std::string& dir) { return dir; };
    auto missing = [](const std::string& dir) { return dir + "/missing"; };
    auto huge = [](const std::string& dir) { return sparse_file(dir, off_t{4} << 30); };
    auto fifo = [](const std::string& dir) {
        if (mkfifo((dir + "/fifo").c_str(), 0644) != 0)
            ADD_FAILURE() << "mkfifo";
        return dir + "/fifo";
    };
    auto zero = [](const std::string&) { return std::string("/dev/zero"); };
    auto proc_mem = [](const std::string&) { return std::string("/proc/self/mem"); };
    const MediaCase cases[] = {
        {"--tape", "empty", file({}), 0, ""},
        {"--tape", "one byte", file({0x3C}), 0, ""},
        {"--tape", "huge", huge, 2, "mo6box: cannot open tape ", "File too large"},
        {"--tape", "a directory", a_directory, 2, "mo6box: cannot open tape ", "Is a directory"},
        {"--tape", "missing", missing, 2, "mo6box: cannot open tape ", "No such file or directory"},
        {"--tape", "a FIFO", fifo, 2, "mo6box: cannot open tape ", "Not a regular file"},
        {"--tape", "a device", zero, 2, "mo6box: cannot open tape ", "Not a regular file"},
        {"--cart", "a FIFO", fifo, 2, "mo6box: cannot open cartridge ", "Not a regular file"},
        {"--cart", "empty", file({}), 0, ""},
        {"--cart", "huge", huge, 0, ""},
        {"--cart", "a directory", a_directory, 2, "mo6box: cannot open cartridge ", "Is a directory"},
        {"--cart", "missing", missing, 2, "mo6box: cannot open cartridge ", "No such file or directory"},
        {"--tape", "a file whose reads fail", proc_mem, 2, "mo6box: cannot open tape ", "Input/output error"},
        {"--cart", "a file whose reads fail", proc_mem, 2, "mo6box: cannot open cartridge ", "Input/output error"},
    };
    const std::string roms = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    for (const MediaCase& c : cases) {
        const std::string dir = temp_dir();
        const std::string path = c.file(dir);
        const RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "3", c.flag, path});
        EXPECT_EQ(r.status, c.status) << c.flag << " " << c.what;
        if (c.status) {  // the file and why it cannot be used
            EXPECT_EQ(r.err.substr(std::string(c.error_start).size()), path + ": " + c.reason + "\n")
                << c.flag << " " << c.what;
        }
        EXPECT_EQ(r.err.substr(0, std::string(c.error_start).size()), c.error_start) << c.flag << " " << c.what;
        if (c.status == 0)
            EXPECT_EQ(r.err, "") << c.flag << " " << c.what;
        else
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.flag << " " << c.what << ": " << r.err;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);  // the 4 GB file with it
    }
}

TEST(BadInput, TextToType)
{
    const std::string roms = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    const std::string dir = temp_dir();
    write_file(dir + "/accent", std::string("ok\nd\xc3\xa9j\xc3\xa0\n"));
    write_file(dir + "/fine", std::string("10 print\n"));
    mkfifo((dir + "/fifo").c_str(), 0644);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* error;  // the whole error stream
    };
    const Case cases[] = {
        {{"--type", "caf\xc3\xa9"}, 2, "mo6box: --type: cannot type '\\xC3'\n"},
        {{"--type", "a\\tb"}, 2, "mo6box: --type: bad escape in \"a\\tb\" (use \\n or \\\\)\n"},
        {{"--type", "back\\"}, 2, "mo6box: --type: bad escape in \"back\\\" (use \\n or \\\\)\n"},
        {{"--type-file", dir + "/accent"}, 2, ""},
        {{"--type-file", dir + "/missing"}, 2, ""},
        {{"--type-file", dir + "/fifo"}, 2, ""},
        {{"--type-file", dir}, 2, ""},
        {{"--type", "PRINT \"A\"\\n", "--type-file", dir + "/fine"}, 0, ""},
        // A regular file whose reads fail was typed as far as it went.
        {{"--type-file", "/proc/self/mem"}, 2,
         "mo6box: /proc/self/mem: cannot read the text to type: Input/output error\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--rom-dir", roms, "--headless", "--frames", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = run_mo6box(args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
        if (*c.error || c.status == 0)
            EXPECT_EQ(r.err, c.error) << c.args.back();
        else
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args.back() << ": " << r.err;
    }
    EXPECT_NE(run_mo6box({"--type-file", dir + "/accent", "--headless"}).err.find(dir + "/accent:2: cannot type '\\xC3'"),
              std::string::npos);
    EXPECT_NE(run_mo6box({"--type-file", dir + "/missing", "--headless"}).err.find("No such file"), std::string::npos);
    EXPECT_NE(run_mo6box({"--type-file", dir + "/fifo", "--headless"}).err.find("Not a regular file"), std::string::npos);
}

TEST(BadInput, KeyScripts)
{
    struct Case {
        const char* what;
        std::function<std::string(const std::string& dir)> file;
        int status;
        std::string error;  // the part after "mo6box: " and the script's path; empty: none
    };
    auto text = [](std::string content) {
        return [content](const std::string& dir) {
            write_file(dir + "/keys", content);
            return dir + "/keys";
        };
    };
    const Case cases[] = {
        {"empty", text(""), 0, ""},
        {"comments only, no newline", text("# nothing\n   \n# more"), 0, ""},
        {"binary garbage", text(std::string("\x01\x02\xFF press\0A", 11)), 2,
         ":1: expected a frame number, found \"\\x01\\x02\\xFF\"\n"},
        {"a NUL in a key name", text(std::string("3 press A\0B\n", 12)), 2, ":1: unknown key \"A\\x00B\"\n"},
        {"frame number too large", text("99999999999 press A\n"), 2,
         ":1: expected a frame number, found \"99999999999\"\n"},
        {"untypable character", text("1 type caf\xE9\n"), 2, ":1: cannot type '\\xE9'\n"},
        {"unknown action on line 3", text("1 tap A\n2 tap B\n3 jump C\n"), 2,
         ":3: unknown action \"jump\" (press, release, tap, type, console, dialog, file, language, tick)\n"},
        {"a directory", [](const std::string& dir) { return dir; }, 2,
         ": cannot read the key script: Is a directory\n"},
        {"missing", [](const std::string& dir) { return dir + "/missing"; }, 2,
         ": cannot read the key script: No such file or directory\n"},
        {"a FIFO, which would block the read",
         [](const std::string& dir) {
             if (mkfifo((dir + "/fifo").c_str(), 0644) != 0)
                 ADD_FAILURE() << "mkfifo";
             return dir + "/fifo";
         },
         2, ": cannot read the key script: Not a regular file\n"},
        {"a device that never ends", [](const std::string&) { return std::string("/dev/zero"); }, 2,
         ": cannot read the key script: Not a regular file\n"},
        {"a second sign", text("++1 press A\n"), 2, ":1: expected a frame number, found \"++1\"\n"},
        {"a sign inside a key code", text("1 press 0x+48\n"), 2, ":1: unknown key \"0x+48\"\n"},
        {"a frame past the last a run reaches", text("1000000001 press A\n"), 2,
         ":1: frame 1000000001 is past the last a run can reach (1000000000)\n"},
        {"relative frames adding up past the last", text("1000000000 press A\n+1 release A\n"), 2,
         ":2: frame 1000000001 is past the last a run can reach (1000000000)\n"},
        {"typing that runs past the last frame", text("999999999 type ab\n"), 2,
         ":1: typing ends past frame 1000000000, the last a run can reach\n"},
        {"a long bad line is quoted in part", text(std::string(5000, '\0') + "\n"), 2,
         (":1: expected a frame number, found \"" + [] { std::string q; for (int i = 0; i < 40; ++i) q += "\\x00"; return q; }() +
          "...\"\n")},
        {"longer than a megabyte: whole lines of the first are read",
         text("0 press A\n" + std::string(1 << 20, '\n') + "1 press B\n"), 0,
         ": only the first 1 MB of the key script are read\n"},
    };
    const std::string roms = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    for (const Case& c : cases) {
        const std::string path = c.file(temp_dir());
        const RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "3", "--keys", path});
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.error.empty() ? "" : "mo6box: " + path + c.error) << c.what;
    }
}

TEST(BadInput, IoLogThatCannotBeCreated)
{
    // The program stores into two unhandled I/O addresses, then reports that
    // it went on running by storing 5A at 2000.
    const Image program = {
        0x86, 0x12, 0xB7, 0xA7, 0xE4,  // LDA #$12; STA $A7E4
        0xB7, 0xA0, 0x00,              // STA $A000
        0x86, 0x5A, 0xB7, 0x20, 0x00,  // LDA #$5A; STA $2000
        0x20, 0xFE,                    // BRA *
    };
    const std::string roms = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, program)}});
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"Spy.txt is a directory", [](const std::string& d) { mkdir((d + "/Spy.txt").c_str(), 0755); }, "Is a directory"},
        {"Spy.txt links below a regular file",
         [](const std::string& d) {
             write_file(d + "/plain", Image{1});
             if (symlink("plain/Spy.txt", (d + "/Spy.txt").c_str()) != 0)
                 ADD_FAILURE() << "symlink";
         },
         "Not a directory"},
        {"Spy.txt links into a directory that does not exist",
         [](const std::string& d) {
             if (symlink("gone/Spy.txt", (d + "/Spy.txt").c_str()) != 0)
                 ADD_FAILURE() << "symlink";
         },
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        const std::string cwd = temp_dir();
        c.spoil(cwd);
        const RunResult r =
            run_mo6box({"--rom-dir", roms, "--headless", "--frames", "50", "--exit-on", "2000=5A"}, cwd);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.err, std::string("mo6box: cannot write Spy.txt: ") + c.reason +
                             "; stores to unhandled addresses are not logged\n")
            << c.what;
    }
}

TEST(BadInput, IoLogOnAFullDiskIsReportedOnce)
{
    // Stores to an unhandled address in a loop: the log fails at the first
    // frame end, and the rest of the run says nothing more.
    const Image program = {0x86, 0x12, 0xB7, 0xA0, 0x00, 0x20, 0xFB};  // LDA #$12; STA $A000; BRA
    const std::string roms = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, program)}});
    const std::string cwd = temp_dir();
    ASSERT_EQ(symlink("/dev/full", (cwd + "/Spy.txt").c_str()), 0);
    const RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "5"}, cwd);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mo6box: cannot write Spy.txt: No space left on device\n");
}

TEST(BadInput, IoLogInAReadOnlyDirectory)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only directories (the other IoLog rows cover it)";
    const Image program = {0x86, 0x12, 0xB7, 0xA7, 0xE4, 0x86, 0x5A, 0xB7, 0x20, 0x00, 0x20, 0xFE};
    const std::string roms = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, program)}});
    const std::string cwd = temp_dir();
    chmod(cwd.c_str(), 0555);
    const RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "50", "--exit-on", "2000=5A"}, cwd);
    chmod(cwd.c_str(), 0755);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}
