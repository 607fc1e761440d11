// End-to-end runs of the real program on the free firmware: headless runs
// with scripted keys, tapes, cartridges and sound, each judged by what the
// machine shows or plays. Text on the screen is read back from the RAM dump
// with the firmware's own font, so a test names the words it expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/sound_output.h"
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
std::vector<std::string> screen_text(const Image& ram, std::size_t plane = 8192)
{
    const std::string monitor = read_file(roms + "/mon_0.bin");
    constexpr std::size_t font = 0x30, glyphs = 95;
    const std::size_t form = plane;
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
                  "JOY        the joysticks and mouse, live", "DUMP addr  show memory in hexadecimal",
                  "MEM        the memory map"}},
        {"frobnicate 12", {"Unknown command: frobnicate", "Type HELP for the commands."}},
        {"dump f000", {"F000 7E F", "F030 00 00 00 00 00 00 00 00 ........"}},
        {"dump xyz", {"Give a hexadecimal address: DUMP C000"}},
        {"go", {"Give a hexadecimal address: GO 2400"}},
        {"go 12345", {"Give a hexadecimal address: GO 2400"}},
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
    // The number of further keys after MODES, the mode it shows, the
    // checksum of its test picture and its caption, where the text row can be
    // read back as glyphs: from the form plane, or from the colour plane in
    // page 2. The 80-column picture is taken once it has moved to the
    // 640 x 480 screen, three seconds on.
    struct Case {
        int keys;
        std::uint8_t mode;
        const char* checksum;
        const char* caption;
        std::size_t plane;
    };
    const Case cases[] = {
        {0, 0x00, "A097440D", " 1/9 40 columns, 16 colours (00)", 8192},
        {1, 0x21, "BE9BF7C5", " 2/9 bitmap 4 colours (21)", 8192},
        {2, 0x24, "5E796ACD", " 3/9 page 1 (24)", 8192},
        {3, 0x25, "05BD974D", " 4/9 page 2 (25)", 0},
        {4, 0x26, "D3633717", " 5/9 overlay of 2 pages (26)", 8192},
        {5, 0x2A, "AAB6F7DB", " 6/9 80 columns (2A)", 8192},
        {6, 0x3F, "11A1EF37", nullptr, 0},
        {7, 0x41, "D28489AF", nullptr, 0},
        {8, 0x7B, "C90EDE1F", nullptr, 0},
    };
    for (const Case& c : cases) {
        std::string keys = typed({"modes"});
        long frame = frames_after({"modes"});
        for (int k = 0; k < c.keys; ++k)
            keys += std::to_string(frame += 100) + " tap SPACE\n";
        const Machine run = run_machine(frame + (c.mode == 0x2A ? 200 : 100), keys);
        EXPECT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(run.checksum, c.checksum) << "mode " << std::hex << int(c.mode);
        if (c.caption) {
            const std::vector<std::string> rows = screen_text(run.ram, c.plane);
            EXPECT_EQ(rows.empty() ? "" : rows[0], c.caption) << "mode " << std::hex << int(c.mode);
        }
    }
    // One key more and the prompt is back in 40 columns.
    std::string keys = typed({"modes"});
    long frame = frames_after({"modes"});
    for (int k = 0; k < 9; ++k)
        keys += std::to_string(frame += 100) + " tap SPACE\n";
    keys += typed({"mem"}, frame + 40);
    const Machine run = run_machine(frame + 200, keys);
    EXPECT_TRUE(shows(run, "Window bank at 6000: 2"));
}

// Where a colour stands on the screen, it must differ from what is around
// it: its dots in the form plane over a frame of another colour.
void expect_framed(const Machine& run, std::size_t cell, int colour, const char* what)
{
    const std::uint8_t attribute = run.ram[cell];
    EXPECT_EQ(attribute >> 4, colour) << what;
    EXPECT_NE(attribute & 15, colour) << what << ": the colour on a frame of itself";
    EXPECT_EQ(run.ram[8192 + cell], 0) << what << ": no frame above it";
    EXPECT_NE(run.ram[8192 + cell + 3 * 40], 0) << what << ": no dots";
}

TEST(Firmware, ColorsNamesEachColourOverAFrameItStandsOutFrom)
{
    const Machine run = run_machine(frames_after({"colors"}) + 40, typed({"colors"}));
    EXPECT_TRUE(shows(run, "\n  0 black         ?"));
    EXPECT_TRUE(shows(run, "\n  4 blue          ?"));
    EXPECT_TRUE(shows(run, "\n 15 orange        ?"));
    EXPECT_TRUE(shows(run, "Press a key to go back."));
    // Text row 3 + n, column 18 onwards: the bar of colour n.
    for (int n = 0; n < 16; ++n)
        expect_framed(run, (3 + n) * 320 + 18, n, ("bar " + std::to_string(n)).c_str());
}

TEST(Firmware, JoyShowsThePressedLinesLive)
{
    // Keypad 5 and 3: joystick 0 up and right; keypad plus: joystick 1's fire.
    // Joystick 0's up line is the left mouse button's too. The arrows are
    // keys of the machine as well, and leave JOY on; Enter ends it.
    const long start = frames_after({"joy"});
    std::string keys = typed({"joy"}) + std::to_string(start) + " press KP5 KP3 KP_PLUS\n";
    const Machine held = run_machine(start + 20, keys);
    EXPECT_TRUE(shows(held, "Joystick 0  UP  down  left  RIGHT fire\n"));
    EXPECT_TRUE(shows(held, "Joystick 1  up  down  left  right FIRE\n"));
    EXPECT_TRUE(shows(held, "Mouse       LEFT  right\n"));

    keys += std::to_string(start + 20) + " release KP5 KP3 KP_PLUS\n";
    keys += std::to_string(start + 30) + " press UP\n";
    const Machine released = run_machine(start + 60, keys);
    EXPECT_TRUE(shows(released, "Joystick 0  up  down  left  right fire\n"));
    EXPECT_TRUE(shows(released, "Joystick 1  up  DOWN  left  right fire\n")) << "Up is keypad 8's code";
    EXPECT_TRUE(shows(released, "Mouse       left  right\n"));

    keys += std::to_string(start + 60) + " release UP\n" + std::to_string(start + 70) + " tap RETURN\n" +
            typed({"mem"}, start + 90);
    const Machine ended = run_machine(frames_after({"mem"}, start + 90), keys);
    EXPECT_TRUE(shows(ended, ">mem\n0000-1FFF screen"));
}

TEST(Firmware, GoComesBackToAFreshPrompt)
{
    // MON_HEX2 at F00F prints A and returns: the prompt comes back on a
    // cleared screen, under the title, with what went before gone.
    const Machine run = run_machine(frames_after({"help", "go f00f"}), typed({"help", "go f00f"}));
    const std::vector<std::string> rows = screen_text(run.ram);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[1], "Back at the prompt.");
    EXPECT_EQ(rows[2].substr(0, 1), ">");
    EXPECT_EQ(rows[3], "");
    EXPECT_FALSE(shows(run, "HELP       this list"));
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
    // Its band: text rows 8 and 9 from column 4, two columns per colour.
    for (int n = 0; n < 16; ++n)
        expect_framed(run, 8 * 320 + 4 + 2 * n, n, ("swatch " + std::to_string(n)).c_str());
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

// What the hosts play of the firmware's own sounds: through the output
// level no sample of them is clipped, the loudest (BEEP's step where the
// buzzer falls idle) comes near full scale and the DAC's sweep to half of it,
// four times what the mixer's levels give.
TEST(Firmware, BeepAndDacPlayNearFullScaleUnclipped)
{
    struct Case {
        const char* command;
        int at_least;  // the peak's distance from silence (128)
    };
    for (const Case& c : {Case{"beep", 112}, Case{"dac", 60}}) {
        const Machine run = run_machine(frames_after({c.command}) + 100, typed({c.command}), {}, true);
        ASSERT_GT(run.wav.size(), 44u + 16000u) << c.command;
        int low = 255, high = 0;
        for (std::size_t i = 44 + 16000; i < run.wav.size(); ++i) {
            const int played = output_sample(static_cast<std::uint8_t>(run.wav[i]), default_volume);
            low = std::min(low, played);
            high = std::max(high, played);
        }
        EXPECT_GT(low, 0) << c.command;
        EXPECT_LT(high, 255) << c.command;
        EXPECT_GE(std::max(128 - low, high - 128), c.at_least) << c.command << ": " << low << ".." << high;
    }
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
