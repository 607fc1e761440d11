// End-to-end runs of the real program on the free firmware: headless runs
// with scripted keys, tapes, cartridges and sound, each judged by what the
// machine shows or plays. Text on the screen is read back from the RAM dump
// with the firmware's own font, so a test names the words it expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "support.h"

namespace {

const std::string roms = MO6_BINARY_DIR "/roms";
const std::string media = MO6_BINARY_DIR "/media";

// The firmware's marks: the demo tape stores $A5 at 0x2403 once its picture
// and tune are over, the demo cartridge $C5 at 0x2400 once it has drawn.
const std::string tape_done = "2403=A5";
const std::string cart_done = "2400=C5";

struct Machine {
    RunResult result;
    Image ram;                  // the eight RAM banks at exit
    std::string checksum;       // "XXXXXXXX" from --screen-checksum
    std::string wav;            // the sound file, when asked for
};

// A headless run of `frames` frames with a key script and extra flags.
Machine run_machine(long frames, const std::string& keys, std::vector<std::string> extra = {},
                bool want_wav = false)
{
    const std::string dir = temp_dir();
    std::vector<std::string> args = {"--rom-dir", roms, "--headless", "--frames", std::to_string(frames),
                                     "--dump-ram", dir + "/ram.bin", "--screen-checksum"};
    if (!keys.empty()) {
        write_file(dir + "/keys.txt", keys);
        args.insert(args.end(), {"--keys", dir + "/keys.txt"});
    }
    if (want_wav)
        args.insert(args.end(), {"--wav", dir + "/sound.wav"});
    args.insert(args.end(), extra.begin(), extra.end());
    Machine run;
    run.result = run_mo6box(args);
    const std::string ram = read_file(dir + "/ram.bin");
    run.ram.assign(ram.begin(), ram.end());
    const auto at = run.result.out.rfind("screen checksum ");
    if (at != std::string::npos)
        run.checksum = run.result.out.substr(at + 16, 8);
    if (want_wav)
        run.wav = read_file(dir + "/sound.wav");
    return run;
}

// Keys that type each command and press Enter, leaving time for the typing
// (the script holds each key 3 frames and waits 3 more) and for the answer.
std::string typed(const std::vector<std::string>& commands, long first = 60, long answer = 40)
{
    std::string script;
    long frame = first;
    for (const std::string& c : commands) {
        script += std::to_string(frame) + " type " + c + "\n";
        frame += static_cast<long>(c.size()) * 6 + 6;
        script += std::to_string(frame) + " tap RETURN\n";
        frame += answer;
    }
    return script;
}

long frames_after(const std::vector<std::string>& commands, long first = 60, long answer = 40)
{
    long frame = first;
    for (const std::string& c : commands)
        frame += static_cast<long>(c.size()) * 6 + 6 + answer;
    return frame;
}

// The 25 text rows of the screen as the firmware drew them: each 8 x 8 cell
// of the form plane of RAM bank 0 matched against the font in the monitor
// image; '?' for a cell that is no glyph (the cursor).
std::vector<std::string> screen_text(const Image& ram)
{
    const std::string monitor = read_file(roms + "/mon_0.bin");
    constexpr std::size_t font = 0x30, glyphs = 95, form = 8192;
    std::vector<std::string> rows;
    if (ram.size() < 16384 || monitor.size() < font + glyphs * 8)
        return rows;
    for (int row = 0; row < 25; ++row) {
        std::string text;
        for (int col = 0; col < 40; ++col) {
            char c = '?';
            for (std::size_t g = 0; g < glyphs && c == '?'; ++g) {
                bool same = true;
                for (int line = 0; line < 8 && same; ++line)
                    same = ram[form + row * 320 + line * 40 + col] ==
                           static_cast<std::uint8_t>(monitor[font + g * 8 + line]);
                if (same)
                    c = static_cast<char>(0x20 + g);
            }
            text += c;
        }
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back(text);
    }
    return rows;
}

std::string joined(const std::vector<std::string>& rows)
{
    std::string all;
    for (const std::string& r : rows)
        all += r + "\n";
    return all;
}

::testing::AssertionResult shows(const Machine& run, const std::string& text)
{
    const std::string screen = joined(screen_text(run.ram));
    if (screen.find(text) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen does not show \"" << text << "\":\n" << screen;
}

std::string copy_of_demo_tape(const std::string& name, const std::string& bytes)
{
    const std::string path = temp_dir() + "/" + name;
    write_file(path, Image(bytes.begin(), bytes.end()));
    return path;
}

// One tape block as the firmware reads it (firmware/README.md).
std::string tape_block(std::uint8_t type, std::uint8_t number, const std::vector<std::uint8_t>& data)
{
    std::string block(16, '\x01');
    block += "\x3C\x5A";
    unsigned sum = type + number + static_cast<unsigned>(data.size());
    block += static_cast<char>(type);
    block += static_cast<char>(number);
    block += static_cast<char>(data.size());
    for (std::uint8_t b : data) {
        block += static_cast<char>(b);
        sum += b;
    }
    return block + static_cast<char>(-sum & 0xFF);
}

const std::string tape_header = tape_block(0x00, 0, {'T', 'E', 'S', 'T'});

} // namespace

TEST(Firmware, ImagesHaveTheNamesAndSizesStartUpReads)
{
    // Start-up pads a short image with 0xFF without a word, so a size that
    // slips would go unnoticed in the runs below.
    const std::pair<const char*, std::size_t> images[] = {
        {"b128.bin", 16384}, {"extramon.bin", 16384}, {"b01.bin", 12288},
        {"prefs.bin", 12288}, {"mon_0.bin", 4096},    {"mon_1.bin", 4096},
    };
    for (const auto& [name, size] : images)
        EXPECT_EQ(read_file(roms + "/" + name).size(), size) << name;
    const std::string monitor = read_file(roms + "/mon_0.bin");
    ASSERT_EQ(monitor.size(), 4096u);
    // The tape bit routine is the trap and RTS that start-up writes there too.
    EXPECT_EQ(monitor.substr(0x3FD, 2), "\x02\x39");
    EXPECT_EQ(read_file(roms + "/mon_1.bin"), monitor);
}

TEST(Firmware, BootsToTheTitleScreen)
{
    const Machine run = run_machine(47, "");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    const auto rows = screen_text(run.ram);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "        mo6box free firmware 1.0");
    EXPECT_EQ(rows[1], "Type HELP for the commands.");
    EXPECT_EQ(rows[2].substr(0, 1), ">");
    // Frame 47 falls in the middle of a blink phase of the cursor.
    EXPECT_EQ(run.checksum, "11B9FE55");
}

TEST(Firmware, TypedCommandsAnswerOnTheScreen)
{
    struct Case {
        const char* command;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"help", {">help", "HELP       this list", "MODES      the display modes, key: next",
                  "DUMP addr  show memory in hexadecimal", "MEM        the memory map"}},
        {"frobnicate 12", {"Unknown command: frobnicate", "Type HELP for the commands."}},
        {"dump f000", {"F000 7E F", "F030 00 00 00 00 00 00 00 00 ........"}},
        {"dump xyz", {"Give a hexadecimal address: DUMP C000"}},
        {"go f00f", {"Back at the prompt."}},
        {"mem", {"2400-9FFF free for programs", "Window bank at 6000: 2"}},
        {"cart", {"No cartridge with the mo6box signature"}},
        {"load", {"Searching...", "No program found on the tape."}},
    };
    for (const Case& c : cases) {
        // LOAD without a tape waits for its leader for a while.
        const Machine run = run_machine(frames_after({c.command}) + 300, typed({c.command}));
        EXPECT_EQ(run.result.status, 0) << c.command << ": " << run.result.err;
        for (const char* text : c.expected)
            EXPECT_TRUE(shows(run, text)) << "after " << c.command;
    }
}

TEST(Firmware, ShiftCapsLockAndLineEditing)
{
    // Shift gives capitals and the upper row; caps lock turns letters only
    // and commands take any case; backspace takes back; Up brings back the
    // previous line.
    std::string keys = "60 press LSHIFT A\n63 release LSHIFT A\n70 type b!\n90 tap RETURN\n";
    keys += "130 tap CAPSLOCK\n140 type xy1\n170 tap BACKSPACE\n180 tap RETURN\n";
    keys += "220 tap UP\n240 tap RETURN\n";
    keys += typed({"mem"}, 280);
    const Machine run = run_machine(frames_after({"mem"}, 280), keys);
    EXPECT_TRUE(shows(run, ">Ab!\nUnknown command: Ab!\n"));
    EXPECT_TRUE(shows(run, ">XY\nUnknown command: XY\nType HELP for the commands.\n>XY\n"));
    EXPECT_TRUE(shows(run, ">MEM\n0000-1FFF screen"));
}

TEST(Firmware, ModesShowEachDisplayModeInTurn)
{
    // The number of further keys after MODES, the mode it shows and the
    // checksum of its test picture. The 80-column picture is taken once it
    // has moved to the 640 x 480 screen, three seconds on.
    struct Case {
        int keys;
        std::uint8_t mode;
        const char* checksum;
    };
    const Case cases[] = {
        {0, 0x00, "7F327B16"}, {1, 0x21, "320186C5"}, {2, 0x24, "85328645"},
        {3, 0x25, "BB85F7C5"}, {4, 0x26, "287D4EC5"}, {5, 0x2A, "01A255C5"},
        {6, 0x3F, "520A4BC5"}, {7, 0x41, "6D9BD1C5"}, {8, 0x7B, "A7CF06C5"},
    };
    for (const Case& c : cases) {
        std::string keys = typed({"modes"});
        long frame = frames_after({"modes"});
        for (int k = 0; k < c.keys; ++k)
            keys += std::to_string(frame += 60) + " tap SPACE\n";
        const Machine run = run_machine(frame + (c.mode == 0x2A ? 200 : 60), keys);
        EXPECT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(run.checksum, c.checksum) << "mode " << std::hex << int(c.mode);
    }
    // One key more and the prompt is back in 40 columns.
    std::string keys = typed({"modes"});
    long frame = frames_after({"modes"});
    for (int k = 0; k < 9; ++k)
        keys += std::to_string(frame += 60) + " tap SPACE\n";
    keys += typed({"mem"}, frame + 40);
    const Machine run = run_machine(frame + 200, keys);
    EXPECT_TRUE(shows(run, "Window bank at 6000: 2"));
}

TEST(Firmware, ColorsShowsSixteenBars)
{
    const Machine run = run_machine(frames_after({"colors"}) + 40, typed({"colors"}));
    EXPECT_TRUE(shows(run, "\n 9\n 10\n"));
    EXPECT_TRUE(shows(run, "Press a key to go back."));
    // Colour plane of text row 3 + n, column 5: both nibbles n.
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(run.ram[(3 + n) * 320 + 5], n * 0x11) << "bar " << n;
}

TEST(Firmware, LoadRunsTheDemoTape)
{
    const Machine run = run_machine(1000, typed({"load"}), {"--tape", media + "/demo.k7", "--exit-on", tape_done});
    EXPECT_EQ(run.result.status, 0) << "the demo never finished: " << run.result.err;
    EXPECT_TRUE(shows(run, "A sunset, from the mo6box demo tape"));
    EXPECT_TRUE(shows(run, "Press a key to go back."));
    EXPECT_EQ(run.checksum, "9581C751");
}

// A recording names the media and snapshot it started with, by paths that
// hold from anywhere: the recording alone replays the run, from another
// directory.
TEST(Firmware, ARecordingReplaysFromTheMediaAndStateItStartedWith)
{
    const std::string dir = temp_dir();
    // A snapshot a few frames into a run with the cartridge in.
    const RunResult saved = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "20", "--cart", media + "/demo.m5",
                                        "--save-state", dir + "/start.m6s"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    struct Case {
        const char* what;
        std::vector<std::string> start;  // flags of the recorded run, from the media directory
        std::string line;                // what the recording says of them
    };
    const Case cases[] = {
        {"a tape", {"--tape", "demo.k7"}, "start tape " + media + "/demo.k7\n"},
        {"a snapshot and its cartridge", {"--load-state", dir + "/start.m6s", "--cart", "demo.m5"},
         "start cart " + media + "/demo.m5\nstart state " + dir + "/start.m6s\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir + "/keys.txt", typed({"load", "cart"}));
        std::vector<std::string> args = {"--rom-dir", roms, "--headless", "--frames", "600", "--keys", dir + "/keys.txt",
                                         "--record-keys", dir + "/recorded.txt", "--dump-ram", dir + "/run.ram"};
        args.insert(args.end(), c.start.begin(), c.start.end());
        const RunResult run = run_mo6box(args, media);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string recorded = read_file(dir + "/recorded.txt");
        EXPECT_NE(recorded.find("\n" + c.line), std::string::npos) << recorded;

        const RunResult replay = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "600", "--keys",
                                             dir + "/recorded.txt", "--dump-ram", dir + "/replay.ram"},
                                            dir);
        ASSERT_EQ(replay.status, 0) << replay.err;
        EXPECT_TRUE(read_file(dir + "/run.ram") == read_file(dir + "/replay.ram")) << "the replay ran otherwise";
    }
}

TEST(Firmware, BrokenTapesAreReportedAndNeverRun)
{
    const std::string tape = read_file(media + "/demo.k7");
    ASSERT_GT(tape.size(), 100u);
    // The header block is 16 + 2 + 3 + 4 + 1 bytes ("DEMO"); block 1 follows.
    const std::size_t block1 = 26, block1_data = block1 + 16 + 2 + 3;
    std::string corrupted = tape;
    corrupted[block1_data + 10] ^= 0x01;
    const std::size_t block2 = block1 + 16 + 2 + 3 + static_cast<unsigned char>(tape[block1 + 20]) + 1;
    const std::string missing = tape.substr(0, block1) + tape.substr(block2);
    const std::string header_only = tape.substr(0, block1);
    const std::string cut_short = tape.substr(0, block1 + 30);

    const std::pair<std::string, const char*> cases[] = {
        {corrupted, "Tape error: bad checksum in block 01."},
        {missing, "Tape error: missing block 01."},
        {header_only, "Tape error: missing block 01."},
        {cut_short, "Tape error: bad checksum in block 01."},
    };
    for (const auto& [bytes, message] : cases) {
        const std::string path = copy_of_demo_tape("broken.k7", bytes);
        const Machine run = run_machine(600, typed({"load"}), {"--tape", path, "--exit-on", tape_done});
        EXPECT_EQ(run.result.status, 3) << message << ": the program ran";
        EXPECT_TRUE(shows(run, message));
        EXPECT_TRUE(shows(run, "Nothing was run."));
    }
}

TEST(Firmware, TapesThatWouldLoadOutsideProgramRamAreRefused)
{
    // Each would store 0x3F (SWI) where it must not, or brings a block of no
    // known type; the end block would start it at 0x2400.
    const std::string end = tape_block(0xFF, 2, {0x24, 0x00});
    const std::pair<std::string, const char*> cases[] = {
        {tape_header + tape_block(0x01, 1, {0x20, 0x00, 0x3F}) + end, "Tape error: bad load address 2000."},
        {tape_header + tape_block(0x01, 1, {0x9F, 0xFF, 0x3F, 0x3F}) + end, "Tape error: bad load address 9FFF."},
        {tape_header + tape_block(0x01, 1, {0x24, 0x00}) + end, "Tape error: unexpected block."},
        {tape_header + tape_block(0x05, 1, {0x24, 0x00, 0x3F}) + end, "Tape error: unexpected block."},
    };
    for (const auto& [bytes, message] : cases) {
        const std::string path = copy_of_demo_tape("refused.k7", bytes);
        const Machine run = run_machine(600, typed({"load"}), {"--tape", path, "--exit-on", tape_done});
        EXPECT_EQ(run.result.status, 3) << message << ": the program ran";
        EXPECT_TRUE(shows(run, message));
        EXPECT_TRUE(shows(run, "Nothing was run."));
    }
}

TEST(Firmware, SwiIsABreakpointThatShowsTheRegisters)
{
    // LDA #$12, LDB #$34, LDX #$5678, SWI: loaded from tape and run.
    const std::string tape = tape_header +
                             tape_block(0x01, 1, {0x24, 0x00, 0x86, 0x12, 0xC6, 0x34, 0x8E, 0x56, 0x78, 0x3F}) +
                             tape_block(0xFF, 2, {0x24, 0x00});
    const std::string keys = typed({"load"}) + typed({"mem"}, frames_after({"load"}));
    const Machine run = run_machine(frames_after({"load", "mem"}), keys,
                                    {"--tape", copy_of_demo_tape("swi.k7", tape)});
    EXPECT_TRUE(shows(run, "Found TEST\nRunning at 2400\nBreak at 2407 A=12 B=34 X=5678\n"));
    EXPECT_TRUE(shows(run, " S=23FC DP=00 CC=80\n>mem\n"));
}

TEST(Firmware, SignedCartridgeStartsAtReset)
{
    const Machine run = run_machine(200, "", {"--cart", media + "/demo.m5", "--exit-on", cart_done});
    EXPECT_EQ(run.result.status, 0) << "the cartridge never ran: " << run.result.err;
    EXPECT_TRUE(shows(run, "Hello from the mo6box demo cartridge."));
    // A key gives the prompt back, where CART starts it again.
    std::string keys = "150 tap SPACE\n" + typed({"cart"}, 200);
    const Machine again = run_machine(frames_after({"cart"}, 200), keys, {"--cart", media + "/demo.m5"});
    EXPECT_TRUE(shows(again, "Hello from the mo6box demo cartridge."));
}

TEST(Firmware, BeepPlaysAToneOnTheBuzzer)
{
    const Machine run = run_machine(frames_after({"beep"}) + 20, typed({"beep"}), {}, true);
    ASSERT_GT(run.wav.size(), 44u);
    // Start-up and typing are over 1.6 seconds in; the command runs at 1.8.
    const std::string samples = run.wav.substr(44 + 16000);
    // The tone is where the samples move; its rising crossings of the mean
    // give its frequency at 10000 samples a second.
    std::size_t first = samples.size(), last = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i] != samples[i - 1]) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, last) << "no sound";
    double mean = 0;
    for (std::size_t i = first; i <= last; ++i)
        mean += static_cast<unsigned char>(samples[i]);
    mean /= static_cast<double>(last - first + 1);
    std::vector<std::size_t> rising;
    for (std::size_t i = first + 1; i <= last; ++i)
        if (static_cast<unsigned char>(samples[i - 1]) < mean && static_cast<unsigned char>(samples[i]) >= mean)
            rising.push_back(i);
    ASSERT_GT(rising.size(), 100u);
    // Half a second, give or take the mixer's smoothing at both ends.
    EXPECT_NEAR(static_cast<double>(last - first) / 10000.0, 0.5, 0.04);
    // The mean period, leaving out the step where the buzzer falls idle.
    double samples_per_period = 0;
    int periods = 0;
    for (std::size_t k = 1; k < rising.size(); ++k)
        if (rising[k] - rising[k - 1] < 20) {
            samples_per_period += static_cast<double>(rising[k] - rising[k - 1]);
            ++periods;
        }
    EXPECT_NEAR(10000.0 * periods / samples_per_period, 998.4, 10.0);
}

TEST(Firmware, DacSweepsUpwards)
{
    const Machine run = run_machine(frames_after({"dac"}) + 100, typed({"dac"}), {}, true);
    ASSERT_GT(run.wav.size(), 44u + 16000u);
    const std::string samples = run.wav.substr(44 + 16000);
    // Rising crossings of the middle level in the first and the last tenth
    // of a second of the sweep.
    std::size_t first = 0;
    while (first + 1 < samples.size() && samples[first + 1] == samples[first])
        ++first;
    auto pitch = [&](std::size_t from) {
        int rising = 0;
        for (std::size_t i = from + 1; i < from + 1000 && i < samples.size(); ++i)
            if (static_cast<unsigned char>(samples[i - 1]) < 45 && static_cast<unsigned char>(samples[i]) >= 45)
                ++rising;
        return rising * 10.0;
    };
    const double low = pitch(first + 200), high = pitch(first + 15000);
    EXPECT_NEAR(low, 150.0, 40.0);
    EXPECT_GT(high, 1500.0);
}

TEST(Firmware, ExitOnEndsTheRunOrTimesOut)
{
    // The value comes: status 0 well before the frames run out.
    const Machine done = run_machine(100000, "", {"--cart", media + "/demo.m5", "--exit-on", cart_done});
    EXPECT_EQ(done.result.status, 0);
    // It never comes: status 3, the harness reports the failure.
    const Machine never = run_machine(100, "", {"--exit-on", cart_done});
    EXPECT_EQ(never.result.status, 3);
}

// Machine by the suite with WILL_FAIL: a wrong expectation must make the run
// fail, or the checks above could not fail either.
TEST(Firmware, DISABLED_HarnessCanFail)
{
    const Machine run = run_machine(100, "", {"--exit-on", tape_done});
    EXPECT_EQ(run.result.status, 0);
    EXPECT_TRUE(shows(run, "this text is not on the screen"));
}

// --type and --type-file type once the monitor reads its keyboard, with no
// frame number to guess: a line end is Enter.
TEST(Firmware, TypedTextFromTheCommandLine)
{
    const Machine help = run_machine(300, "", {"--type", "help\\nmem\\n"});
    EXPECT_EQ(help.result.status, 0) << help.result.err;
    EXPECT_TRUE(shows(help, ">help\nHELP       this list"));
    EXPECT_TRUE(shows(help, ">mem\n"));
    EXPECT_TRUE(shows(help, "2400-9FFF free for programs"));

    const std::string file = temp_dir() + "/commands.txt";
    write_file(file, std::string("load\r\n"));
    const Machine load = run_machine(1000, "", {"--type-file", file, "--tape", media + "/demo.k7", "--exit-on", tape_done});
    EXPECT_EQ(load.result.status, 0) << "the demo never finished: " << load.result.err;
    EXPECT_TRUE(shows(load, "A sunset, from the mo6box demo tape"));

    // Both: the flag's text first, then the file's.
    const Machine both = run_machine(400, "", {"--type", "frob\\n", "--type-file", file});
    EXPECT_TRUE(shows(both, ">frob\nUnknown command: frob"));
    EXPECT_TRUE(shows(both, ">load\nSearching..."));
}

// A command that keeps the machine from its keyboard for a while (BEEP half
// a second, DAC more) holds the typing back: the next command is typed when
// the machine reads its keys again, not into a machine that does not read.
TEST(Firmware, TypedTextWaitsForABusyMachine)
{
    for (const char* command : {"beep", "dac"}) {
        const Machine m = run_machine(500, "", {"--type", std::string(command) + "\\nmem\\n"});
        EXPECT_EQ(m.result.status, 0) << m.result.err;
        EXPECT_TRUE(shows(m, std::string(">") + command + "\n>mem\n")) << command;
        EXPECT_TRUE(shows(m, "2400-9FFF free for programs")) << command;
    }
}
