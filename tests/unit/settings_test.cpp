// The settings file: what it sets, the lines it skips with a warning naming
// the file and line, the flags that override it, and the options menu's
// choices written back into it without disturbing the user's own lines.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "frame/frame.h"
#include "app/hotkeys.h"
#include "app/options.h"
#include "app/settings.h"
#include "devices/gamepad.h"
#include "devices/sound.h"
#include "support.h"
#include "app/fast_tape.h"
#include "app/frame_loop.h"
#include "app/sound_output.h"
#include "app/pad_bindings.h"

namespace {

// A config directory holding `text` as mo6box/mo6box.ini.
std::string config_with(const std::string& text)
{
    const std::string config = temp_dir();
    std::filesystem::create_directories(config + "/mo6box");
    write_file(config + "/mo6box/mo6box.ini", text);
    return config;
}

std::string looping_roms() { return make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x7E, 0xF0, 0x00})}}); }

// Restores every global the settings write, for the tests that follow.
struct SettingsScope {
    ~SettingsScope()
    {
        options = Options{};
        settings = Settings{};
        hotkeys_reset_defaults();
        gamepad_reset_defaults();
        frame_pacing = true;
        sound_on = false;
    }
};

}  // namespace

// One file, one row a line: the bad ones are skipped with a warning naming
// the file and the line; the good ones around them still count, and the run
// starts.
TEST(Settings, BadLinesAreWarnedOfAndSkipped)
{
    struct Row {
        const char* line;
        const char* warning;  // nullptr: taken
    };
    const std::string long_line(300, 'x');
    const Row rows[] = {
        {"# a comment", nullptr},
        {"scale = 3", "comes before any [section]"},
        {"", nullptr},
        {"[window]   # the window", nullptr},
        {"scale = 2 # comments after a blank", nullptr},
        {"scale = 3# no blank before", "bad value for scale: \"3# no blank before\""},
        {"scale = 9", "bad value for scale: \"9\" (expected a whole number from 1 to 8)"},
        {"scale = 0x2", "bad value for scale"},
        {"scale =", "bad value for scale: \"\""},
        {"fullscreen = maybe", "bad value for fullscreen: \"maybe\" (expected yes or no)"},
        {"fullscreen", "expected NAME = VALUE, not \"fullscreen\""},
        {"colour = blue", "unknown setting \"colour\" in [window]"},
        {"language = de", "bad value for language: \"de\" (expected fr or en)"},
        {"language = en", nullptr},
        {"speed = fast", "unknown setting \"speed\" in [window]"},
        {"[machine", "a section header ends with ]"},
        {"[machine]", nullptr},
        {"speed = warp", "bad value for speed: \"warp\" (expected exact or fast)"},
        {"sound = loud", "bad value for sound"},
        {"volume = 101", "bad value for volume: \"101\" (expected a whole number from 0 to 100)"},
        {"volume = -5", "bad value for volume"},
        {"volume = 50 %", "bad value for volume"},
        {"volume = 0", nullptr},
        {"fast_tape = fast", "bad value for fast_tape: \"fast\" (expected on or off)"},
        {"fast_tape = off", nullptr},
        {"rom_dir =", "bad value for rom_dir: \"\""},
        {"[hotkeys]", nullptr},
        {"pause = Alt+Q+Z", "bad keys for pause"},
        {"coffee = F5", "unknown hotkey \"coffee\""},
        {"pause = Escape", "keys for pause not taken: Esc opens a menu (Escape, F9 and F10 cannot move)"},
        {"warp = F5, Alt+F9", "Alt+F9 opens a menu"},
        {"reset = F10", "F10 opens a menu"},
        {"warp = F5", nullptr},
        {"pause = F6, F5", "keys for pause not taken: F5 is already warp's key"},
        {"pause = F6, F6", "F6 twice"},
        {"reset = F7", nullptr},  // quick_save's by default: the default gives way
        {"[joystick 0]", nullptr},
        {"pad = 7", "bad value for pad: \"7\""},
        {"trigger = 0", "unknown joystick setting \"trigger\""},
        {"[joystick 2]", "unknown section \"[joystick 2]\""},
        {"pad = 0", nullptr},  // in the unknown section: skipped with its header's warning
        {"[machine]", nullptr},
        {long_line.c_str(), "expected NAME = VALUE, not \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
        {"sound = off\r", nullptr},
    };
    std::string text;
    for (const Row& r : rows)
        text += std::string(r.line) + "\n";
    const std::string config = config_with(text);
    const std::string path = config + "/mo6box/mo6box.ini";
    const RunResult run = run_mo6box({"--rom-dir", looping_roms(), "--headless", "--frames", "2"}, "",
                                     {{"XDG_CONFIG_HOME", config}});
    EXPECT_EQ(run.status, 0) << run.err;
    // Line by line: each warning names its line and says what is wrong.
    std::size_t at = 0;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        if (!rows[i].warning)
            continue;
        const std::string head = "mo6box: " + path + ":" + std::to_string(i + 1) + ": ";
        const std::size_t found = run.err.find(head, at);
        ASSERT_NE(found, std::string::npos) << "no warning for line " << i + 1 << " (" << rows[i].line << ")\n"
                                            << run.err;
        const std::size_t end = run.err.find('\n', found);
        const std::string message = run.err.substr(found + head.size(), end - found - head.size());
        EXPECT_NE(message.find(rows[i].warning), std::string::npos) << "line " << i + 1 << ": " << message;
        EXPECT_NE(message.find("line skipped"), std::string::npos) << message;
        at = end;
    }
    const auto warnings = std::count(run.err.begin(), run.err.end(), '\n');
    EXPECT_EQ(warnings, std::count_if(std::begin(rows), std::end(rows), [](const Row& r) { return r.warning; }))
        << run.err;
}

TEST(Settings, FilesThatAreNoSettings)
{
    const std::string roms = looping_roms();
    struct Case {
        const char* what;
        std::function<void(const std::string& file)> make;
        const char* warning;  // "" for none
    };
    const Case cases[] = {
        {"none", [](const std::string&) {}, ""},
        {"a directory", [](const std::string& f) { std::filesystem::create_directories(f); }, "mo6box.ini: Is a directory"},
        {"a FIFO", [](const std::string& f) { mkfifo(f.c_str(), 0644); }, "mo6box.ini: Not a regular file"},
        {"huge",
         [](const std::string& f) {
             std::string text = "[window]\nscale = 3\n";
             while (text.size() < 200000)
                 text += "# padding padding padding padding padding padding padding\n";
             write_file(f, text);
         },
         "longer than 65536 bytes; the rest is not read"},
        {"NUL bytes", [](const std::string& f) { write_file(f, Image(100, 0)); }, "expected NAME = VALUE, not \"??????"},
    };
    for (const Case& c : cases) {
        const std::string config = temp_dir();
        std::filesystem::create_directories(config + "/mo6box");
        c.make(config + "/mo6box/mo6box.ini");
        const RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "1"}, "",
                                       {{"XDG_CONFIG_HOME", config}});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        if (*c.warning) {
            EXPECT_NE(r.err.find(c.warning), std::string::npos) << c.what << ": " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        } else {
            EXPECT_EQ(r.err, "") << c.what;
        }
    }
}

// The settings' ROM directory is used unless a flag names another; with no
// XDG_CONFIG_HOME the file is looked for under HOME.
TEST(Settings, FlagsOverrideTheFile)
{
    const std::string mine = looping_roms(), flagged = looping_roms();
    const std::string config = config_with("[machine]\nrom_dir = " + mine + "\n");
    const RunResult from_file = run_mo6box({"--headless", "--frames", "1"}, "", {{"XDG_CONFIG_HOME", config}});
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_NE(from_file.out.find("ROM images from " + mine + "\n"), std::string::npos) << from_file.out;

    const RunResult flag = run_mo6box({"--headless", "--frames", "1", "--rom-dir", flagged}, "",
                                      {{"XDG_CONFIG_HOME", config}});
    EXPECT_NE(flag.out.find("ROM images from " + flagged + "\n"), std::string::npos) << flag.out;

    const std::string home = temp_dir();
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::rename(config + "/mo6box", home + "/.config/mo6box");
    const RunResult by_home = run_mo6box({"--headless", "--frames", "1"}, "",
                                         {{"HOME", home}, {"XDG_CONFIG_HOME", "relative/is/ignored"}});
    EXPECT_NE(by_home.out.find("ROM images from " + mine + "\n"), std::string::npos) << by_home.out;

    // A directory that does not hold the images is named as the settings' own.
    const std::string empty = temp_dir();
    const RunResult bad = run_mo6box({"--headless", "--frames", "1"}, "",
                                     {{"XDG_CONFIG_HOME", config_with("[machine]\nrom_dir = " + empty + "\n")}});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find(empty + " (rom_dir of "), std::string::npos) << bad.err;
}

TEST(Settings, BindingsAndChoicesTaken)
{
    SettingsScope scope;
    const std::string config = config_with(
        "[window]\nscale = 4\nfullscreen = yes\n"
        "[machine]\nspeed = fast\nsound = off\nvolume = 35\nfast_tape = off\n"
        "[hotkeys]\npause = F5\nwarp = none\nhard_reset = Alt+Shift+H, F6\n"
        "[joystick 1]\npad = none\nfire = 1, 2\n");
    EXPECT_EQ(read_settings(config + "/mo6box/mo6box.ini"), 0);
    EXPECT_EQ(options.scale, 4);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(options.fast);
    EXPECT_FALSE(options.sound);
    EXPECT_EQ(options.volume, 35);
    EXPECT_FALSE(options.fast_tape);
    EXPECT_EQ(hotkey_keys_text(HotkeyAction::Pause), "F5");
    EXPECT_EQ(hotkey_keys_text(HotkeyAction::Warp), "none");
    EXPECT_EQ(hotkey_keys_text(HotkeyAction::HardReset), "Alt+Shift+H, F6");
    EXPECT_EQ(hotkey_keys_text(HotkeyAction::FullScreen), "F11, Alt+Enter");  // untouched
    EXPECT_EQ(gamepad_binding_text(1, "pad"), "none");
    EXPECT_EQ(gamepad_binding_text(1, "fire"), "1, 2");
    EXPECT_EQ(gamepad_binding_text(0, "pad"), "0");
}

// The options menu's speed and sound: a new file gets every setting in
// force (and reads back without a warning); an existing one keeps all its
// other lines, comments included.
TEST(Settings, MenuChoicesWrittenBack)
{
    SettingsScope scope;
    {
        const std::string path = temp_dir() + "/new/mo6box/mo6box.ini";
        read_settings(path);
        ASSERT_TRUE(hotkey_bind("pause", "F5"));
        frame_pacing = false;
        sound_on = false;  // as with no sound device: not the user's choice
        remember_menu_choices(true, false);
        const std::string text = read_file(path);
        EXPECT_NE(text.find("\nspeed = fast\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nsound = on\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\npause = F5\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\n[joystick 1]\npad = 1\n"), std::string::npos) << text;
        options = Options{};
        hotkeys_reset_defaults();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_settings(path), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(options.fast);
        EXPECT_EQ(hotkey_keys_text(HotkeyAction::Pause), "F5");
    }
    struct Case {
        const char* what;
        const char* before;
        bool speed, sound;
        const char* after;
    };
    const Case cases[] = {
        {"replaced in place", "# mine\n[machine]\nspeed = exact  \n# loud\nsound = on\n[window]\nscale = 3\n", true, true,
         "# mine\n[machine]\nspeed = fast\n# loud\nsound = off\n[window]\nscale = 3\n"},
        {"only what changed", "[machine]\nspeed = exact\nsound = on\n", false, true,
         "[machine]\nspeed = exact\nsound = off\n"},
        {"added to its section", "[machine]\nrom_dir = /r\n# end\n\n[window]\nscale = 3\n", true, false,
         "[machine]\nrom_dir = /r\nspeed = fast\n# end\n\n[window]\nscale = 3\n"},
        {"section added", "[window]\nscale = 3", true, true, "[window]\nscale = 3\n\n[machine]\nspeed = fast\nsound = off\n"},
        {"nothing changed", "[machine]\nspeed = exact\n", false, false, "[machine]\nspeed = exact\n"},
        // A header with a comment ends [machine]: the line added stays out
        // of [hotkeys], where the next start warned of it and ignored it.
        {"a commented header after", "[machine]\nsound = on\n\n[hotkeys]   # my keys\npause = F5\n", true, false,
         "[machine]\nsound = on\nspeed = fast\n\n[hotkeys]   # my keys\npause = F5\n"},
        {"a commented header of its own", "[window]\nscale = 2\n[machine]  # the machine\nsound = on\n", true, false,
         "[window]\nscale = 2\n[machine]  # the machine\nsound = on\nspeed = fast\n"},
        // The reader takes the last of two: that one changes.
        {"the last of two", "[machine]\nspeed = exact\nsound = on\nspeed = exact\n", true, false,
         "[machine]\nspeed = exact\nsound = on\nspeed = fast\n"},
        {"a comment on the line kept", "[machine]\nspeed = exact   # slow is right\r\nsound = on\r\n", true, true,
         "[machine]\nspeed = fast   # slow is right\r\nsound = off\r\n"},
    };
    for (const Case& c : cases) {
        const std::string path = config_with(c.before) + "/mo6box/mo6box.ini";
        read_settings(path);
        frame_pacing = false;
        sound_on = false;
        remember_menu_choices(c.speed, c.sound);
        EXPECT_EQ(read_file(path), c.after) << c.what;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.what;
        // What the next start reads: the choices, without a warning.
        options = Options{};
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_settings(path), 0) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        if (c.speed) {
            EXPECT_TRUE(options.fast) << c.what;
        }
        if (c.sound) {
            EXPECT_FALSE(options.sound) << c.what;
        }
    }
}

// Fast tape loading and the volume go back beside speed and sound: replaced
// where the file has them, added to [machine] where it has not, and a new
// file holds them with every other setting.
TEST(Settings, FastTapeAndVolumeWrittenBack)
{
    SettingsScope scope;
    struct Case {
        const char* before;
        bool fast_tape, volume;
        const char* after;
    };
    const Case cases[] = {
        {"[machine]\nvolume = 100  # loud\nfast_tape = on\n", true, true,
         "[machine]\nvolume = 40   # loud\nfast_tape = off\n"},
        {"[machine]\nspeed = exact\n", false, true, "[machine]\nspeed = exact\nvolume = 40\n"},
        {"[window]\nscale = 3\n", true, false, "[window]\nscale = 3\n\n[machine]\nfast_tape = off\n"},
    };
    for (const Case& c : cases) {
        const std::string path = config_with(c.before) + "/mo6box/mo6box.ini";
        read_settings(path);
        fast_tape.enabled = false;
        sound_output.volume = 40;
        remember_menu_choices(false, false, c.fast_tape, c.volume);
        EXPECT_EQ(read_file(path), c.after) << c.before;
    }
    const std::string path = temp_dir() + "/new/mo6box/mo6box.ini";
    read_settings(path);
    options = Options{};
    options.fast_tape = false;
    remember_menu_choices(false, false, false, true);
    options = Options{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_settings(path), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(options.volume, 40);
    EXPECT_FALSE(options.fast_tape);
    fast_tape = FastTapeState{};
    sound_output = SoundOutput{};
}

// Dotfiles kept elsewhere: the link stays, the file it names gets the change
// and keeps its mode. A directory that cannot be written is reported and the
// run goes on.
TEST(Settings, MenuChoicesThroughALinkOrNowhere)
{
    SettingsScope scope;
    const std::string dotfiles = temp_dir(), config = temp_dir();
    write_file(dotfiles + "/mo6box.ini", std::string("[machine]\nspeed = exact\n"));
    chmod((dotfiles + "/mo6box.ini").c_str(), 0600);
    std::filesystem::create_directories(config + "/mo6box");
    std::filesystem::create_symlink(dotfiles + "/mo6box.ini", config + "/mo6box/mo6box.ini");
    read_settings(config + "/mo6box/mo6box.ini");
    frame_pacing = false;
    remember_menu_choices(true, false);
    EXPECT_TRUE(std::filesystem::is_symlink(config + "/mo6box/mo6box.ini"));
    EXPECT_EQ(read_file(dotfiles + "/mo6box.ini"), "[machine]\nspeed = fast\n");
    EXPECT_EQ(std::filesystem::status(dotfiles + "/mo6box.ini").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const std::string blocked = temp_dir() + "/file";
    write_file(blocked, std::string("not a directory"));
    testing::internal::CaptureStderr();
    read_settings(blocked + "/mo6box/mo6box.ini");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("settings not read"), std::string::npos);
    testing::internal::CaptureStderr();
    remember_menu_choices(true, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.substr(0, 32), "mo6box: cannot save the settings") << err;
    EXPECT_NE(err.find(": Not a directory\n"), std::string::npos) << err;
}

// A headless run's options menu is a script's, not the user's choice.
TEST(Settings, HeadlessMenuWritesNothing)
{
    const std::string config = temp_dir();
    const std::string keys = temp_dir() + "/keys";
    write_file(keys, std::string("10 tap F9\n+5 tap E\n+5 tap S\n"));  // both differ from a headless start
    const RunResult r = run_mo6box({"--rom-dir", looping_roms(), "--headless", "--frames", "30", "--keys", keys}, "",
                                   {{"XDG_CONFIG_HOME", config}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(config + "/mo6box/mo6box.ini"));
}
