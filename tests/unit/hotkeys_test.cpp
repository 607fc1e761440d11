#include <gtest/gtest.h>

#include <filesystem>

#include "frame/frame.h"
#include "app/hotkeys.h"
#include "app/options.h"
#include "app/run_control.h"
#include "cpu/cpu_state.h"
#include "devices/keyboard.h"
#include "devices/io_registers.h"
#include "memory/pages.h"
#include "app/key_script.h"
#include "video/render.h"
#include "video/surfaces.h"
#include "support.h"
#include "app/frame_loop.h"

namespace {

constexpr std::uint8_t alt = 0x38, altgr = 0xB8, lshift = 0x2A, ctrl = 0x1D, key_p = 0x19, key_r = 0x13,
                       key_w = 0x11, key_n = 0x31, enter = 0x1C, f11 = 0x57, f12 = 0x58, equals = 0x0D,
                       minus = 0x0C;

TEST(HotkeyBinding, SpecsParseOrAreRefusedWithTheBindingKept)
{
    struct Case {
        const char* keys_text;
        bool ok;
        KeyCombo first, second;
    };
    const Case cases[] = {
        {"F11", true, {f11, 0}, {}},
        {"alt+shift+r", true, {key_r, mod_alt | mod_shift}, {}},
        {" Ctrl + Alt + P ", true, {key_p, mod_alt | mod_ctrl}, {}},
        {"Alt+=", true, {equals, mod_alt}, {}},
        {"Alt+-", true, {minus, mod_alt}, {}},
        {"F11, Alt+Enter", true, {f11, 0}, {enter, mod_alt}},
        {"Alt+0x57", true, {f11, mod_alt}, {}},
        {"none", true, {}, {}},
        {"", false, {}, {}},
        {"Alt+", false, {}, {}},
        {"Alt", false, {}, {}},            // a modifier alone is no key
        {"Shift+LSHIFT", false, {}, {}},
        {"Meta+P", false, {}, {}},
        {"Alt+NOSUCHKEY", false, {}, {}},
        {"F1, F2, F3", false, {}, {}},     // two combinations at most
        {"F1,", false, {}, {}},
    };
    for (const Case& c : cases) {
        hotkeys_reset_defaults();
        const HotkeyKeys before = hotkey_keys[static_cast<int>(HotkeyAction::Pause)];
        EXPECT_EQ(hotkey_bind("pause", c.keys_text), c.ok) << c.keys_text;
        const HotkeyKeys& now = hotkey_keys[static_cast<int>(HotkeyAction::Pause)];
        if (c.ok) {
            EXPECT_EQ(now[0], c.first) << c.keys_text;
            EXPECT_EQ(now[1], c.second) << c.keys_text;
        } else {
            EXPECT_EQ(now, before) << c.keys_text;
        }
    }
    EXPECT_FALSE(hotkey_bind("no_such_action", "F1"));
    EXPECT_TRUE(hotkey_bind(" WARP ", "F5"));
    EXPECT_EQ(hotkey_keys_text(HotkeyAction::Warp), "F5");
}

// One key, one action: the menu keys never move, a key bound by an earlier
// line stays its action's, and a default gives way to the line that takes it
// (so two actions can swap keys).
TEST(HotkeyBinding, MenuKeysAndKeysOfAnotherBindingAreRefused)
{
    hotkeys_reset_defaults();
    struct Step {
        const char* action;
        const char* keys_text;
        const char* refused;  // "" when taken
    };
    const Step steps[] = {
        {"pause", "Escape", "Esc opens a menu"},
        {"pause", "Ctrl+F9", "Ctrl+F9 opens a menu"},
        {"warp", "F10, F5", "F10 opens a menu"},
        {"quick_save", "F8", ""},     // quick_load's default
        {"quick_load", "F7", ""},     // quick_save's default, which gave it up
        {"pause", "F8", "F8 is already quick_save's key"},
        {"pause", "F8", "F8 is already quick_save's key"},
        {"pause", "Alt+F8", ""},      // another combination of the key
        {"pause", "F5, F5", "F5 twice"},
    };
    for (const Step& s : steps) {
        const HotkeyKeys before = hotkey_keys[static_cast<int>(HotkeyAction::Pause)];
        const std::string refused = hotkey_rebind(s.action, s.keys_text);
        if (*s.refused) {
            EXPECT_NE(refused.find(s.refused), std::string::npos) << s.action << " = " << s.keys_text << ": " << refused;
            EXPECT_EQ(hotkey_keys[static_cast<int>(HotkeyAction::Pause)], before) << s.keys_text;
        } else {
            EXPECT_EQ(refused, "") << s.action << " = " << s.keys_text;
        }
    }
    EXPECT_EQ(hotkey_keys_text(HotkeyAction::QuickSave), "F8");
    EXPECT_EQ(hotkey_keys_text(HotkeyAction::QuickLoad), "F7");
    EXPECT_EQ(hotkey_keys_text(HotkeyAction::Pause), "Alt+F8");
    EXPECT_EQ(hotkey_keys_text(HotkeyAction::Warp), "Alt+W");
    hotkeys_reset_defaults();
}

TEST(HotkeyBinding, DefaultsReadBackInTheFormTheyAreWritten)
{
    hotkeys_reset_defaults();
    for (const HotkeyRow& row : hotkey_rows) {
        const std::string text = hotkey_keys_text(row.action);
        EXPECT_TRUE(hotkey_bind(row.name, text)) << row.name << ": " << text;
        EXPECT_EQ(hotkey_keys_text(row.action), text) << row.name;
    }
    EXPECT_EQ(hotkey_keys_text(HotkeyAction::FullScreen), "F11, Alt+Enter");
    EXPECT_EQ(hotkey_keys_text(HotkeyAction::HardReset), "Alt+Shift+R");
    ASSERT_TRUE(hotkey_bind("screenshot", "Ctrl+F12"));
    EXPECT_NE(hotkey_help().find("  Ctrl+F12             the screen as a numbered PNG"), std::string::npos)
        << hotkey_help();
}

struct Hotkeys : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(fresh_keyboard_machine());
        // BRA *: the frames run, the machine does nothing of its own.
        poke(0x4000, {0x20, 0xFE});
        poke(0xFFFE, {0x40, 0x00});
        frame_loop_start();
    }
    // Sets keys down (or up) and lets one frame see them; an action they
    // fire runs as the next frame starts.
    static void press(std::initializer_list<std::uint8_t> keys)
    {
        for (std::uint8_t k : keys)
            null_key_press(k);
        run_frame();
        run_frame();
    }
    static void release(std::initializer_list<std::uint8_t> keys)
    {
        for (std::uint8_t k : keys)
            null_key_release(k);
        run_frame();
    }
};

TEST_F(Hotkeys, EachDefaultCombinationRunsItsActionOnceAPress)
{
    ASSERT_FALSE(frame_pacing);  // headless
    press({alt, key_w});
    run_frame();
    run_frame();
    EXPECT_TRUE(frame_pacing) << "Alt+W toggles the speed once, however long it is held";
    release({key_w});
    press({key_w});
    EXPECT_FALSE(frame_pacing) << "a second W under the same Alt";
    release({alt, key_w});

    null_window.scale = options.scale = 2;
    press({alt, equals});
    EXPECT_EQ(null_window.scale, 3);
    release({equals});
    press({minus});
    press({});
    EXPECT_EQ(null_window.scale, 2);
    release({alt, minus});

    press({f11});
    EXPECT_TRUE(null_window.fullscreen);
    release({f11});
    press({alt, enter});
    EXPECT_FALSE(null_window.fullscreen);
    release({alt, enter});
}

TEST_F(Hotkeys, ScaleKeysStopAtTheEndsAndARefusedWindowKeepsTheScale)
{
    options.scale = 1;
    press({alt, minus});
    EXPECT_EQ(options.scale, 1);
    EXPECT_EQ(null_window.scale, 0) << "no window asked below scale 1";
    release({minus});
    null_window.refuse_window = true;
    press({equals});
    EXPECT_EQ(options.scale, 1);
    EXPECT_NE(window_title().find("does not fit"), std::string::npos) << window_title();
    EXPECT_EQ(picture_message(), window_title().substr(std::string("mo6box - ").size()));
    release({equals});
    // The window that does open takes the refusal's place at once.
    null_window.refuse_window = false;
    options.scale = 3;
    press({minus});
    EXPECT_EQ(null_window.scale, 2);
    EXPECT_EQ(window_title(), "mo6box");
    EXPECT_EQ(picture_message(), "");
    release({alt, minus});
}

TEST_F(Hotkeys, ModifiersMustMatchExactly)
{
    // Alt+Shift+R is the hard reset, Alt+R the soft one: a soft reset keeps
    // S, a hard one sets it anew.
    cpu_state.S = 0x1234;
    cell_at(0x20FE) = 0x55;
    press({alt, lshift, key_r});
    release({alt, lshift, key_r});
    EXPECT_EQ(cell_at(0x20FE) & 0xFF, 0) << "the hard reset clears 0x20FE";
    cell_at(0x20FE) = 0x55;
    cpu_state.S = 0x1234;
    cpu_state.PC = 0x1000;
    press({alt, key_r});
    EXPECT_EQ(cell_at(0x20FE) & 0xFF, 0x55) << "Alt+R is no hard reset";
    EXPECT_EQ(cpu_state.S, 0x1234);
    release({alt, key_r});

    // R alone, or Shift+R, types on the machine and changes nothing else.
    press({lshift, key_r});
    EXPECT_FALSE(paused);
    EXPECT_EQ(cell_at(0x20FE) & 0xFF, 0x55);
    release({lshift, key_r});
    // Ctrl held with Alt+P (fire on joystick 0) still pauses.
    press({ctrl, alt, key_p});
    EXPECT_TRUE(paused);
}

TEST_F(Hotkeys, SoftResetTakesTheVectorOfTheMappedMonitorBank)
{
    cpu_state.PC = 0x1000;
    press({alt, key_r});
    // The reset runs between frames; the BRA * at the vector then keeps PC.
    EXPECT_EQ(cpu_state.PC, 0x4000);
}

TEST_F(Hotkeys, TheMachineNeverSeesAltOrTheCombinationsKey)
{
    // A remap that gives MO6 key 0x22 to Alt.
    keyboard.key_table[0x22] = alt;
    key_tables_changed();
    auto machine_sees = [](std::uint8_t mo6_key) { return (key_lookup(mo6_key) & 0x80) == 0; };
    std::uint8_t p_key = 0;
    for (int i = 0; i < 0x80; i += 2)
        if (keyboard.key_table[i] == key_p)
            p_key = static_cast<std::uint8_t>(i);
    ASSERT_NE(p_key, 0);

    press({alt});
    EXPECT_FALSE(machine_sees(0x22)) << "Alt is held back while it may be a modifier";
    press({key_p});
    EXPECT_TRUE(paused);
    EXPECT_FALSE(machine_sees(p_key)) << "P of Alt+P";
    release({alt});
    EXPECT_FALSE(machine_sees(p_key)) << "P still held after Alt: it fired, it stays hidden";
    EXPECT_FALSE(machine_sees(0x22)) << "an Alt that was a modifier is no tap";
    release({key_p});
    press({key_p});
    EXPECT_TRUE(machine_sees(p_key)) << "a new P, without Alt, is a key again";
    release({key_p});

    // Alt alone, let go: a tap the machine sees for one whole frame, then up.
    press({alt});
    null_key_release(alt);
    key_lookup(0);  // the release is seen part-way through the frame
    EXPECT_TRUE(machine_sees(0x22));
    run_frame();
    EXPECT_TRUE(machine_sees(0x22));
    run_frame();
    EXPECT_FALSE(machine_sees(0x22));

    // AltGr is an Alt too.
    press({altgr, key_p});
    EXPECT_FALSE(paused);
    EXPECT_FALSE(machine_sees(p_key));
}

TEST_F(Hotkeys, PauseStopsTheFramesAndAHeadlessRunWithNoScriptLeftGoesOn)
{
    // INCA; BRA back: A moves while frames run.
    poke(0x4000, {0x4C, 0x20, 0xFD});
    std::string error;
    ASSERT_TRUE(load_key_script_text("0 press ALT P\n1 release ALT P\n+20 tap F1\n", "keys", error));
    options.keys = "keys";  // as with --keys
    EXPECT_TRUE(run_frame());
    EXPECT_FALSE(run_frame()) << "paused as the frame after the press starts";
    EXPECT_TRUE(paused);
    const std::uint8_t a = cpu_state.A;
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(run_frame()) << i;
    EXPECT_EQ(cpu_state.A, a) << "no instruction while paused";
    int frames = 0;
    while (paused && frames < 100)
        run_frame(), ++frames;
    EXPECT_FALSE(paused) << "the script ran out while paused";
    EXPECT_TRUE(run_frame());
    EXPECT_NE(cpu_state.A, a);
    options.keys.clear();
}

// Points HOME and the XDG variables at a temporary home for one test.
struct TempHome : ::testing::Test {
    std::string home, saved_home;
    void SetUp() override
    {
        saved_home = getenv("HOME") ? getenv("HOME") : "";
        home = temp_dir();
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_PICTURES_DIR");
        unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override
    {
        setenv("HOME", saved_home.c_str(), 1);
        unsetenv("XDG_PICTURES_DIR");
        unsetenv("XDG_DATA_HOME");
    }
};

TEST_F(TempHome, ScreenshotDirectoryAndNumbering)
{
    EXPECT_EQ(screenshot_directory(), home + "/.local/share/mo6box/screenshots");
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    EXPECT_EQ(screenshot_directory(), home + "/data/mo6box/screenshots");
    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(screenshot_directory(), home + "/.local/share/mo6box/screenshots") << "a relative value is ignored";
    std::filesystem::create_directory(home + "/Pictures");
    EXPECT_EQ(screenshot_directory(), home + "/Pictures/mo6box");
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_PICTURES_DIR", (home + "/pics").c_str(), 1);
    EXPECT_EQ(screenshot_directory(), home + "/data/mo6box/screenshots") << "no such pictures folder";
    std::filesystem::create_directory(home + "/pics");
    EXPECT_EQ(screenshot_directory(), home + "/pics/mo6box");
    unsetenv("HOME");
    unsetenv("XDG_PICTURES_DIR");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(screenshot_directory(), "");

    const std::string dir = temp_dir();
    EXPECT_EQ(next_screenshot_path(dir), dir + "/mo6box-0001.png");
    for (const char* name : {"mo6box-0002.png", "mo6box-0009.png", "mo6box-12345.png.bak", "mo6box-00x3.png",
                             "other-0400.png"})
        write_file(dir + "/" + name, std::string("x"));
    EXPECT_EQ(next_screenshot_path(dir), dir + "/mo6box-0010.png") << "one past the highest, gaps kept";
    write_file(dir + "/mo6box-10000.png", std::string("x"));
    EXPECT_EQ(next_screenshot_path(dir), dir + "/mo6box-10001.png");
}

struct ScreenshotKey : TempHome {
    void SetUp() override
    {
        TempHome::SetUp();
        ASSERT_TRUE(fresh_keyboard_machine("0 tap F12\n5 tap F12\n", "keys"));
        poke(0x4000, {0x20, 0xFE});
        poke(0xFFFE, {0x40, 0x00});
        frame_loop_start();
    }
};

TEST_F(ScreenshotKey, WritesNumberedPicturesAndTheTitleSaysWhere)
{
    finish_picture();
    vga_surface.fill(3);
    for (int i = 0; i < 8; ++i)
        run_frame();
    const std::string dir = home + "/.local/share/mo6box/screenshots";
    for (const char* name : {"/mo6box-0001.png", "/mo6box-0002.png"}) {
        const std::string png = read_file(dir + name);
        ASSERT_GT(png.size(), 8u) << name;
        EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    }
    EXPECT_NE(window_title().find(dir + "/mo6box-0002.png"), std::string::npos) << window_title();
}

TEST_F(ScreenshotKey, AnUnwritableDirectorySaysSoAndTheRunGoesOn)
{
    write_file(home + "/.local", std::string("a file where the folder should be"));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(run_frame());
    EXPECT_NE(window_title().find("screenshot failed"), std::string::npos) << window_title();
}

}  // namespace
