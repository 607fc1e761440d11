// --break, --break-action, --trace and --symbols in headless runs of the
// program: where a run stops and what it writes there, and that breaking and
// going on leaves every output as a run without breakpoints leaves it.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "support.h"

namespace {

// F000 LDX #$2000; F003 LDA #7; F005 fill: STA ,X+; F007 DECA;
// F008 BNE fill; F00A done: BRA done
const Image fill_loop = {0x8E, 0x20, 0x00, 0x86, 0x07, 0xA7, 0x80, 0x4A, 0x26, 0xFB, 0x20, 0xFE};

std::string fill_loop_dir()
{
    const std::string dir = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, fill_loop)},
                                          {"mon_1.bin", monitor_with_program(0xF000, fill_loop)}});
    write_file(dir + "/t.sym", std::string("; the fill loop\nF000 reset\nF005 fill\nF00A done\n2000 buffer EQU\n"));
    return dir;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

TEST(BreakRun, EachActionAtTheFirstHit)
{
    const std::string dir = fill_loop_dir();
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;  // in the standard output, or the error stream for status 2
    } cases[] = {
        {{"--break", "F007", "--break-action", "exit"}, 4,
         "break: execution at F007 (point 1), frame 0 line 0 cycle 11\n"
         "PC=F007 A=07 B=00 X=2001 Y=0000 U=0000 S=8000 DP=00 CC=F1\n"},
        {{"--symbols", "t.sym", "--break", "done", "--break-action", "exit"}, 4, "break: execution at F00A (point 1)"},
        {{"--symbols", "t.sym", "--break", "w buffer+3", "--break-action", "exit"}, 4,
         "break: store of 04 at 2003 (point 1), frame 0 line 0 cycle 44\nPC=F007"},
        // The console of a stop, as --console-log would show it.
        {{"--symbols", "t.sym", "--break", "fill if A=2", "--break-action", "exit"}, 4, "A  : 02   B  : 00"},
        {{"--symbols", "t.sym", "--break", "fill if A=2", "--break-action", "exit"}, 4,
         "PC : f005 DP : 00                      fill:\n"},
        // console goes on once the script's keys (none here) are spent.
        {{"--break", "F007", "--break-action", "console"}, 0, "break: execution at F007 (point 1)"},
        {{"--break", "nowhere"}, 2, "mo6box: --break nowhere: no symbol nowhere"},
        {{"--break", "F000", "--break-action", "later"}, 2, "--break-action: \"later\" (expected dump, exit or console)"},
        {{"--symbols", "missing.sym"}, 2, "mo6box: --symbols missing.sym: cannot be read"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--rom-dir", dir, "--frames", "5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = run_mo6box(args, dir);
        EXPECT_EQ(r.status, c.status) << c.args[1] << "\n" << r.err;
        const std::string& shown = c.status == 2 ? r.err : r.out;
        EXPECT_NE(shown.find(c.out), std::string::npos) << c.args[1] << ":\n" << shown;
    }
}

TEST(BreakRun, DumpWritesTheRamOfTheHitAndTheRunGoesOn)
{
    const std::string dir = fill_loop_dir();
    const RunResult r = run_mo6box({"--headless", "--rom-dir", dir, "--frames", "5", "--break", "w 2003",
                                    "--break-action", "dump", "--dump-ram", "ram.bin"},
                                   dir);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string ram = read_file(dir + "/ram.bin");
    ASSERT_EQ(ram.size(), 131072u);
    // 2000 is the first byte of RAM bank 1; the loop had stored 7, 6, 5, 4.
    EXPECT_EQ(ram.substr(16384, 4), std::string("\x07\x06\x05\x04"));
    EXPECT_NE(ram[16384 + 4], 3);  // the store of 3 came after the hit
    // The first hit only: later ones in the five frames write nothing.
    EXPECT_EQ(r.out.find("break: "), r.out.rfind("break: "));
}

TEST(BreakRun, TraceOfTheFillLoop)
{
    const std::string dir = fill_loop_dir();
    const RunResult r = run_mo6box({"--headless", "--rom-dir", dir, "--frames", "3", "--symbols", "t.sym", "--trace",
                                    "trace.txt", "--trace-frames", "0-0"},
                                   dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(read_file(dir + "/trace.txt"));
    const std::vector<std::string> expected = {
        "     0     0 F000 8E 20 00       LDX  #2000             A=00 B=00 X=2000 Y=0000 U=0000 S=8000 DP=00 CC=EFHI...C",
        "     0     3 F003 86 07          LDA  #07               A=07 B=00 X=2000 Y=0000 U=0000 S=8000 DP=00 CC=EFHI...C",
        "     0     5 F005 A7 80          STA  ,X+               A=07 B=00 X=2001 Y=0000 U=0000 S=8000 DP=00 CC=EFHI...C",
        "     0    11 F007 4A             DECA                   A=06 B=00 X=2001 Y=0000 U=0000 S=8000 DP=00 CC=EFHI...C",
        "     0    13 F008 26 FB          BNE  fill              A=06 B=00 X=2001 Y=0000 U=0000 S=8000 DP=00 CC=EFHI...C",
        "     0    16 F005 A7 80          STA  ,X+               A=06 B=00 X=2002 Y=0000 U=0000 S=8000 DP=00 CC=EFHI...C",
    };
    ASSERT_GE(lines.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(lines[k], expected[k]);
    // The seventh pass falls through with Z set, then BRA done for the rest
    // of frame 0 (its last instruction starts at 19966) and nothing after.
    EXPECT_EQ(lines[2 + 3 * 7 - 1].substr(0, 60),
              "     0    79 F008 26 FB          BNE  fill              A=00");
    EXPECT_EQ(lines[2 + 3 * 7].substr(13, 29), "F00A 20 FE          BRA  done");
    EXPECT_EQ(lines.back().substr(0, 12), "     0 19966");
    EXPECT_EQ(lines.size(), 2 + 3 * 7 + (19966 - 82) / 3 + 1);

    const RunResult later = run_mo6box(
        {"--headless", "--rom-dir", dir, "--frames", "3", "--trace", "later.txt", "--trace-frames", "2-"}, dir);
    ASSERT_EQ(later.status, 0) << later.err;
    const std::vector<std::string> from_two = lines_of(read_file(dir + "/later.txt"));
    ASSERT_FALSE(from_two.empty());
    EXPECT_EQ(from_two.front().substr(0, 6), "     2");
    EXPECT_EQ(from_two.back().substr(0, 6), "     2");
}

TEST(BreakRun, TraceStopsAtItsCapWithALineThatSaysWhere)
{
    const std::string dir = fill_loop_dir();
    const RunResult r = run_mo6box({"--headless", "--rom-dir", dir, "--frames", "150", "--trace", "big.txt"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = read_file(dir + "/big.txt");
    EXPECT_LE(text.size(), std::size_t{64} << 20);
    EXPECT_GT(text.size(), (std::size_t{64} << 20) - 200);
    const std::size_t last = text.rfind('\n', text.size() - 2) + 1;
    EXPECT_EQ(text.substr(last, 26), "trace cut at 64 MB: frame ");
}

namespace {

// A cartridge for the free firmware that stores `value` at its `mark` and
// then waits; `mark` moves with `offset`.
std::string assemble_cartridge(const std::string& dir, int value, int offset)
{
    char source[512];
    std::snprintf(source, sizeof source,
                  "        INCLUDE \"hardware.inc\"\n"
                  "        ORG     CART_BASE\n"
                  "        FCC     \"MO6BOX\"\n"
                  "        FDB     start\n"
                  "        FCC     \"watched\"\n"
                  "        FCB     0\n"
                  "mark    EQU     $2400+%d\n"
                  "start   LDA     #$%02X\n"
                  "        STA     mark\n"
                  "wait    BRA     wait\n",
                  offset, value);
    write_file(dir + "/cart.asm", std::string(source));
    const std::string firmware = MO6_TEST_DATA "/../../firmware";
    const std::string command = std::string(MO6_BINARY_DIR "/mo6asm -I ") + firmware + " " + dir +
                                "/cart.asm --m5 " + dir + "/new.m5 --symbols " + dir + "/new.sym";
    if (std::system(command.c_str()) != 0)
        return "mo6asm failed: " + command;
    return "";
}

}  // namespace

TEST(BreakRun, WatchInsertsTheChangedCartridgeAgainWithItsSymbolsAndPoints)
{
    const std::string dir = temp_dir();
    ASSERT_EQ(assemble_cartridge(dir, 0x11, 0), "");
    ASSERT_EQ(std::rename((dir + "/new.m5").c_str(), (dir + "/cart.m5").c_str()), 0);
    ASSERT_EQ(std::rename((dir + "/new.sym").c_str(), (dir + "/cart.sym").c_str()), 0);
    const RunResult r = run_mo6box_while(
        {"--headless", "--realtime", "--rom-dir", MO6_BINARY_DIR "/roms", "--cart", "cart.m5", "--symbols", "cart.sym",
         "--watch", "--break", "w mark", "--console-log", "console.txt", "--exit-on", "2401=22", "--frames", "3000"},
        [&](int) {
            // As an assembler does: new files, renamed over the old ones.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            ASSERT_EQ(assemble_cartridge(dir, 0x22, 1), "");
            std::rename((dir + "/new.m5").c_str(), (dir + "/cart.m5").c_str());
            std::rename((dir + "/new.sym").c_str(), (dir + "/cart.sym").c_str());
        },
        dir);
    EXPECT_EQ(r.status, 0) << r.out << r.err;  // 2401=22 came: the new cartridge ran
    EXPECT_NE(r.out.find("mo6box: reloaded cart.m5"), std::string::npos) << r.out;
    const std::string log = read_file(dir + "/console.txt");
    // The point stopped the first cartridge at its mark, and the second at
    // the new address of the same name.
    EXPECT_NE(log.find("store of 11 at 2400 (point 1)"), std::string::npos) << log;
    EXPECT_NE(log.find("store of 22 at 2401 (point 1)"), std::string::npos) << log;
}

TEST(BreakRun, PointsAreKeptForTheMediumAndSetAgainAtTheirNamesNewAddresses)
{
    const std::string dir = temp_dir();
    const std::map<std::string, std::string> env = {{"XDG_STATE_HOME", dir + "/state"}, {"HOME", dir}};
    const auto run = [&](int value, int offset, std::vector<std::string> more) {
        EXPECT_EQ(assemble_cartridge(dir, value, offset), "");
        std::vector<std::string> args = {"--headless", "--rom-dir", MO6_BINARY_DIR "/roms", "--cart", "new.m5",
                                         "--symbols", "new.sym", "--console-log", "console.txt", "--frames", "150"};
        args.insert(args.end(), more.begin(), more.end());
        return run_mo6box(args, dir, env);
    };
    const RunResult first = run(0x11, 0, {"--break", "w mark", "--break", "x start count 2"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(read_file(dir + "/state/mo6box/breakpoints/new"), "w mark\nx start count 2\n");
    const RunResult second = run(0x22, 1, {});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(read_file(dir + "/console.txt").find("store of 22 at 2401 (point 1)"), std::string::npos);
    // A name that has gone is left out with a warning; the rest stay.
    write_file(dir + "/state/mo6box/breakpoints/new", std::string("x gone\nw mark\n"));
    const RunResult third = run(0x33, 2, {});
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_NE(third.err.find("breakpoint \"x gone\" left out: no symbol gone"), std::string::npos) << third.err;
    EXPECT_NE(read_file(dir + "/console.txt").find("store of 33 at 2402 (point 1)"), std::string::npos);
    EXPECT_EQ(read_file(dir + "/state/mo6box/breakpoints/new"), "w mark\n");
}

// Stops that go on without a step leave every output as a run without them:
// the demo cartridge drawing its colour band, stopped at each pass of the
// band's loop, at its store into the screen and at the firmware's reads of
// the keyboard port.
TEST(BreakRun, GoingOnFromEveryStopLeavesTheRamPictureAndSoundAsTheyWere)
{
    const std::string dir = temp_dir();
    const std::string firmware = MO6_TEST_DATA "/../../firmware";
    ASSERT_EQ(std::system((std::string(MO6_BINARY_DIR "/mo6asm -I ") + firmware + " " + firmware +
                           "/demo_cart.asm --m5 " + dir + "/demo.m5 --symbols " + dir + "/demo.sym")
                              .c_str()),
              0);
    const auto run = [&](const std::string& name, std::vector<std::string> points) {
        std::vector<std::string> args = {"--headless", "--rom-dir", MO6_BINARY_DIR "/roms", "--cart", "demo.m5",
                                         "--symbols", "demo.sym", "--frames", "120", "--type", "x",
                                         "--dump-ram", name + ".ram", "--screenshot", name + ".png",
                                         "--wav", name + ".wav"};
        for (const std::string& p : points) {
            args.push_back("--break");
            args.push_back(p);
        }
        return run_mo6box(args, dir);
    };
    ASSERT_EQ(run("plain", {}).status, 0);
    const RunResult stopped = run("stopped", {"band_colour", "w SCREEN-SCREEN+1F3F", "r PIA_PB", "w CART_MARK"});
    ASSERT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_NE(stopped.out.find("break: "), std::string::npos) << stopped.out;  // the first stop's report
    for (const char* kind : {".ram", ".png", ".wav"})
        EXPECT_TRUE(read_file(dir + "/plain" + kind) == read_file(dir + "/stopped" + kind)) << kind << " differs";
}
