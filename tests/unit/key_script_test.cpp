#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "app/console.h"
#include "app/key_recorder.h"
#include "app/key_script.h"
#include "support.h"

namespace
{

void drain_console_keys()
{
    int key = 0;
    while (console_take_queued_key(key)) {
    }
}

std::vector<int> console_keys_queued()
{
    std::vector<int> keys;
    for (int key = 0; console_take_queued_key(key);)
        keys.push_back(key);
    return keys;
}

struct KeyScript : ::testing::Test {
    void SetUp() override
    {
        null_keys_release_all();
        drain_console_keys();
    }
    void TearDown() override
    {
        std::string error;
        load_key_script_text("", "none", error);
        drain_console_keys();
    }
};

TEST_F(KeyScript, TwinsCountForPlainCodesOnly)
{
    null_key_press(0xC8);  // Up arrow
    EXPECT_TRUE(null_key_down(0x48));
    EXPECT_TRUE(null_key_down(0xC8));
    null_keys_release_all();
    null_key_press(0x48);  // keypad 8
    EXPECT_TRUE(null_key_down(0x48));
    EXPECT_FALSE(null_key_down(0xC8));
    null_key_press(0x00);
    EXPECT_FALSE(null_key_down(0x00));
}

TEST_F(KeyScript, KeyNames)
{
    const std::pair<const char*, int> names[] = {
        {"RETURN", 0x1C}, {"enter", 0x1C}, {"Esc", 0x01}, {"F10", 0x44},      {"F12", 0x58},   {"A", 0x1E},
        {"7", 0x08},      {"KP8", 0x48},   {"UP", 0xC8},  {"KP_SLASH", 0xB5}, {"SLASH", 0x35}, {"0x31", 0x31},
        {"0xB5", 0xB5},   {"0x0", -1},     {"0x100", -1}, {"NOPE", -1},       {"", -1},
    };
    for (auto [name, code] : names)
        EXPECT_EQ(key_code_by_name(name), code) << name;
}

// Key state at the start of each frame 0..n-1, as a string per frame of the
// keys down among those asked about.
std::vector<std::string> run(int frames, const std::vector<std::pair<char, std::uint8_t>>& watch)
{
    std::vector<std::string> seen;
    for (int f = 0; f < frames; ++f) {
        std::string s;
        for (auto [letter, code] : watch)
            if (null_key_down(code))
                s += letter;
        seen.push_back(s);
        key_script_end_frame();
    }
    return seen;
}

TEST_F(KeyScript, PressReleaseTapByFrame)
{
    std::string error;
    ASSERT_TRUE(load_key_script_text("# a comment\n\n"
                                     "1 press RETURN\n"
                                     "3 release RETURN\n"
                                     "  4 tap F10 A # menu and a letter\n"
                                     "+2 tap A\n"
                                     "+0 press 0x31\n",
                                     "script", error))
        << error;
    EXPECT_EQ(run(8, {{'R', 0x1C}, {'F', 0x44}, {'A', 0x1E}, {'N', 0x31}}),
              (std::vector<std::string>{"", "R", "R", "", "FA", "", "AN", "N"}));
}

TEST_F(KeyScript, TypeHoldsEachKeyThreeFramesWithShiftForSymbols)
{
    std::string error;
    ASSERT_TRUE(load_key_script_text("0 type aB\"\n", "s", error)) << error;
    EXPECT_EQ(run(18, {{'A', 0x1E}, {'B', 0x30}, {'S', 0x2A}, {'Q', 0x28}}),
              (std::vector<std::string>{"A", "A", "A", "", "", "", "B", "B", "B", "", "", "", "SQ", "SQ",
                                        "SQ", "", "", ""}));
}

TEST_F(KeyScript, ConsoleLinesQueueKeysForTheDebugger)
{
    std::string error;
    ASSERT_TRUE(load_key_script_text("0 console p1234\\n\n2 console q\\e\\\\\n", "s", error)) << error;
    EXPECT_EQ(console_keys_queued(), (std::vector<int>{'p', '1', '2', '3', '4', '\r'}));
    key_script_end_frame();
    EXPECT_TRUE(console_queue_empty());
    key_script_end_frame();
    EXPECT_EQ(console_keys_queued(), (std::vector<int>{'q', 27, '\\'}));
}

TEST_F(KeyScript, MenuLinesQueueForTheHeadlessMenusNotTheMachine)
{
    std::string error;
    ASSERT_TRUE(load_key_script_text("0 console \\b\\x41\\.\\.{3}a\n"
                                     "0 dialog dP\\e\n"
                                     "0 file /tmp/a tape.k7\n"
                                     "1 file\n",
                                     "s", error))
        << error;
    EXPECT_EQ(console_keys_queued(), (std::vector<int>{8, 'A', 'a'})) << "looks are no keys";
    std::vector<int> dialog;
    for (int key = 0; dialog_take_queued_key(key);)
        dialog.push_back(key);
    EXPECT_EQ(dialog, (std::vector<int>{'d', 'P', 27}));
    std::string file;
    ASSERT_TRUE(chooser_take_queued_file(file));
    EXPECT_EQ(file, "/tmp/a tape.k7");
    EXPECT_FALSE(chooser_take_queued_file(file));
    for (int code = 1; code < 256; ++code)
        EXPECT_FALSE(null_key_down(static_cast<std::uint8_t>(code))) << "the machine sees no menu key";
    key_script_end_frame();
    ASSERT_TRUE(chooser_take_queued_file(file));
    EXPECT_EQ(file, "") << "a cancelled chooser";
}

// Every key the debugger can read comes back from the text the recorder
// writes for it.
TEST_F(KeyScript, RecordedConsoleKeysReadBackAsTyped)
{
    for (int key = 0; key < 256; ++key) {
        std::string error;
        ASSERT_TRUE(load_key_script_text("0 console " + console_key_text(key) + "\n", "s", error)) << error;
        EXPECT_EQ(console_keys_queued(), (std::vector<int>{key})) << console_key_text(key);
    }
}

TEST_F(KeyScript, WaitBringsTheNextEventsForwardThenReleasesEverything)
{
    std::string error;
    ASSERT_TRUE(load_key_script_text("0 press ESC SPACE\n50 release ESC\n", "s", error));
    key_script_wait();
    EXPECT_FALSE(null_key_down(0x01));
    EXPECT_TRUE(null_key_down(0x39));
    EXPECT_EQ(key_script_pending(), 0);
    key_script_wait();
    EXPECT_FALSE(null_key_down(0x39));
}

// A recording's clock: a line sets the tick a frame starts with; between
// lines it moves one a frame, or stands still after a "still" line.
TEST_F(KeyScript, TickLinesSetTheClockOfTheirFrames)
{
    std::string error;
    ASSERT_TRUE(load_key_script_text("0 tick 7\n3 tick 100 still\n6 tick 4294967295\n", "s", error)) << error;
    std::uint32_t tick = 0;
    ASSERT_TRUE(key_script_start_tick(tick));
    EXPECT_EQ(tick, 7u);
    EXPECT_FALSE(key_script_start_tick(tick)) << "the start's line is taken once";
    std::vector<std::uint32_t> ticks;
    for (int frame = 1; frame <= 8; ++frame) {
        key_script_end_frame();
        tick = key_script_next_tick(tick);
        ticks.push_back(tick);
    }
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{8, 9, 100, 100, 100, 4294967295u, 0, 1}));

    // Without lines the clock moves one a frame, as the null host's always did.
    ASSERT_TRUE(load_key_script_text("5 press A\n", "s", error));
    EXPECT_FALSE(key_script_start_tick(tick));
    EXPECT_EQ(key_script_next_tick(41), 42u);
}

// Headless, nothing but the frames moves the clock: a paused run whose
// clock a line holds still must not wait for a tick.
TEST_F(KeyScript, AClockHeldStillNeverHangsAPausedRun)
{
    const std::string dir = temp_dir();
    write_file(dir + "/keys.txt", std::string("0 tick 5 still\n1 press ALT P\n2 release ALT P\n30 tap A\n"));
    bool ended = false;
    const RunResult r = run_mo6box_while(
        {"--rom-dir", make_rom_dir(), "--headless", "--frames", "20", "--keys", dir + "/keys.txt"}, [&](int pid) {
            // A zombie is a run that ended.
            for (int i = 0; i < 200 && !ended; ++i) {
                std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
                std::string pid_text, name, state;
                stat >> pid_text >> name >> state;
                ended = state == "Z";
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!ended)
                kill(pid, SIGKILL);
        });
    EXPECT_TRUE(ended) << "the run hung";
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(KeyScript, StartLinesNameTheMediaAndStateOfARecording)
{
    std::string error;
    ASSERT_TRUE(load_key_script_text("start tape /media/a b.k7\nstart state  s.m6s\n0 press A\n", "s", error))
        << error;
    EXPECT_EQ(key_script_start().tape, "/media/a b.k7");
    EXPECT_EQ(key_script_start().cart, "");
    EXPECT_EQ(key_script_start().state, " s.m6s") << "the rest of the line as it stands, as a file line's";
    ASSERT_TRUE(load_key_script_text("0 press A\n", "s", error));
    EXPECT_EQ(key_script_start().tape, "") << "a new script forgets the last one's start";
}

TEST_F(KeyScript, BadLinesNameTheFileAndLine)
{
    const std::pair<const char*, const char*> bad[] = {
        {"1 press RETURN\nten press A\n", "s:2: expected a frame number, found \"ten\""},
        {"1 push A\n", "s:1: unknown action \"push\" (press, release, tap, type, console, dialog, file, language, tick)"},
        {"1 press FOO\n", "s:1: unknown key \"FOO\""},
        {"1 press\n", "s:1: no key to press"},
        {"1\n", "s:1: expected press, release, tap, type, console, dialog, file, language or tick"},
        {"-1 tap A\n", "s:1: expected a frame number, found \"-1\""},
        {"1 type caf\xe9\n", "s:1: cannot type '\\xE9'"},
        {"1 type\n", "s:1: nothing to type"},
        {"1 console a\\q\n", "s:1: bad escape in \"a\\q\" (use \\n, \\e, \\t, \\b, \\xHH, \\\\, \\. or \\.{N})"},
        {"1 console \\.{0}\n", "s:1: bad escape in \"\\.{0}\" (use \\n, \\e, \\t, \\b, \\xHH, \\\\, \\. or \\.{N})"},
        {"1 console \\.{12\n", "s:1: bad escape in \"\\.{12\" (use \\n, \\e, \\t, \\b, \\xHH, \\\\, \\. or \\.{N})"},
        {"1 console \\x4\n", "s:1: bad escape in \"\\x4\" (use \\n, \\e, \\t, \\b, \\xHH, \\\\, \\. or \\.{N})"},
        {"1 dialog d\\.\n", "s:1: bad escape in \"d\\.\" (use \\n, \\e, \\t, \\b, \\xHH, \\\\)"},
        {"1 dialog\n", "s:1: nothing to dialog"},
        {"1 tick\n", "s:1: expected a tick count, found \"\""},
        {"1 tick -3\n", "s:1: expected a tick count, found \"-3\""},
        {"1 tick 4294967296\n", "s:1: expected a tick count, found \"4294967296\""},
        {"1 tick 5 fast\n", "s:1: after the tick count only \"still\" may follow"},
        {"1 tick 5 still 6\n", "s:1: after the tick count only \"still\" may follow"},
        {"start\n", "s:1: start of what? (tape, cart or state)"},
        {"start disk a.fd\n", "s:1: cannot start with \"disk\" (tape, cart or state)"},
        {"start tape\n", "s:1: no file to start the tape with"},
        {"start cart a.m5\nstart cart b.m5\n", "s:2: a second start cart"},
    };
    for (auto [text, message] : bad) {
        std::string error;
        EXPECT_FALSE(load_key_script_text(text, "s", error)) << text;
        EXPECT_EQ(error, message);
    }
}

TEST_F(KeyScript, BadScriptStopsTheProgramWithStatusTwo)
{
    const std::string dir = temp_dir();
    write_file(dir + "/keys.txt", std::string("0 tap RETURN\n5 smash F10\n"));
    const RunResult r = run_mo6box({"--headless", "--keys", dir + "/keys.txt", "--frames", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "mo6box: " + dir +
                         "/keys.txt:2: unknown action \"smash\" (press, release, tap, type, console, dialog, file, language, tick)\n");
    EXPECT_EQ(r.out, "");
    const RunResult missing = run_mo6box({"--headless", "--keys", dir + "/none.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "mo6box: " + dir + "/none.txt: cannot read the key script: No such file or directory\n");
}

TEST_F(KeyScript, OnlyWholeLinesOfTheFirstMegabyteAreRead)
{
    // The limit falls inside the second press: neither that line nor the
    // one after it count, the first does.
    const std::string path = temp_dir() + "/keys";
    std::string text = "0 press A\n";
    text += std::string(key_script_size_limit - text.size() - 4, '\n');
    text += "0 press B\n0 press C\n";
    write_file(path, text);
    std::string error;
    bool cut = false;
    ASSERT_TRUE(load_key_script(path.c_str(), error, cut)) << error;
    EXPECT_TRUE(cut);
    EXPECT_TRUE(null_key_down(0x1E));
    EXPECT_FALSE(null_key_down(0x30));
    EXPECT_FALSE(null_key_down(0x2E));

    std::string exact = "0 press B\n";
    exact += std::string(key_script_size_limit - exact.size(), '\n');
    write_file(path, exact);
    ASSERT_TRUE(load_key_script(path.c_str(), error, cut)) << error;
    EXPECT_FALSE(cut) << "a file of exactly the limit is read whole";
    EXPECT_TRUE(null_key_down(0x30));
}

}  // namespace
