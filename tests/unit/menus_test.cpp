// The main and options menus driven through scripted dialogs: each closing
// object's action on the machine, the options radios' round trip, and what a
// headless run (no dialogs) does with a menu request.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "frame/frame.h"
#include "app/options.h"
#include "app/session.h"
#include "cpu/cpu_state.h"
#include "devices/cassette.h"
#include "devices/memo5.h"
#include "devices/sound.h"
#include "dialog_script.h"
#include "memory/pages.h"
#include "app/key_script.h"
#include "support.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "app/image_file.h"
#include "app/fast_tape.h"
#include "app/frame_loop.h"
#include "app/sound_output.h"
#include "ui/media_dialogs.h"

namespace {

// The radio a user clicks (or whose key is pressed): on, and the other of
// its group off, as the library's radio object does.
void press_radio(int object)
{
    const int other = object == options_exact         ? options_fast
                      : object == options_fast        ? options_exact
                      : object == options_sound       ? options_silent
                      : object == options_fast_tape   ? options_normal_tape
                      : object == options_normal_tape ? options_fast_tape
                                                      : options_sound;
    select_object(DialogId::Options, object, true);
    select_object(DialogId::Options, other, false);
}

class Menus : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fresh_machine();
        close_tape();
        tape = TapeState{};
        tape_path[0] = cartridge_path[0] = '\0';
        frame_pacing = true;
        sound_on = true;
        dir = temp_dir();
    }
    void TearDown() override { close_tape(); }
    std::string dir;
};

} // namespace

TEST_F(Menus, ReturnEscapeAndTheDisabledDiskButtonDoNothingButRedraw)
{
    for (int result : {-1, main_back, main_disks}) {
        cpu_state.PC = 0x1234;
        DialogScript s;
        s.dialogs = {{DialogId::Main, result}};
        ScriptedDialogs guard(s);
        frame_state.redraw_pending = false;
        main_menu();
        EXPECT_TRUE(frame_state.redraw_pending) << result;
        EXPECT_EQ(cpu_state.PC, 0x1234u) << result;
        EXPECT_TRUE(frame_pacing);
        EXPECT_FALSE(tape.inserted);
    }
}

TEST_F(Menus, TapeAndCartridgeChoicesLeadToTheirChoosers)
{
    write_file(dir + "/t.k7", Image{0xC3});
    write_file(dir + "/c.m5", Image(8192, 0x5A));
    DialogScript s;
    s.dialogs = {
        {DialogId::Main, main_tape}, {DialogId::Cassette, cassette_play}, {DialogId::Main, main_cartridge}};
    s.choices = {{true, dir + "/t.k7"}, {true, dir + "/c.m5"}};
    ScriptedDialogs guard(s);
    main_menu();
    ASSERT_TRUE(tape.inserted);
    cpu_state.PC = 0xF3FE;
    cassette_read_bit();
    EXPECT_EQ(cpu_state.A, 0xFFu) << "the first bit of 0xC3";
    main_menu();
    EXPECT_EQ(memory.cartridge_bank[0], 0x5Au);
    EXPECT_EQ(memory.cartridge_bank[8191], 0x5Au);
}

TEST_F(Menus, ChosenImagesThatCannotBeUsedAreNamedWithTheReason)
{
    // A FIFO would block the first read for ever; the tape goes out all the
    // same, the cartridge keeps what it held.
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    write_file(dir + "/t.k7", Image{0xC3});
    ASSERT_TRUE(insert_tape((dir + "/t.k7").c_str()));
    memory.cartridge_bank[0] = 0x77;
    DialogScript s;
    s.dialogs = {
        {DialogId::Main, main_tape}, {DialogId::Cassette, cassette_play}, {DialogId::Main, main_cartridge}};
    s.choices = {{true, fifo}, {true, dir + "/none.m5"}};
    ScriptedDialogs guard(s);
    testing::internal::CaptureStderr();
    main_menu();
    main_menu();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "mo6box: cannot open tape " + fifo + ": Not a regular file\n" + "mo6box: cannot open cartridge " + dir +
                  "/none.m5: No such file or directory\n");
    EXPECT_FALSE(tape.inserted);
    EXPECT_EQ(memory.cartridge_bank[0], 0x77u);
}

TEST_F(Menus, OptionsRadiosRoundTrip)
{
    struct Case {
        const char* what;
        bool pacing, sound;
        bool shown_exact, shown_sound; // the radios as the dialog opens
        std::vector<int> pressed;
        int result;
        bool after_pacing, after_sound;
    };
    const Case cases[] = {
        {"closed at once", true, false, true, false, {}, -1, true, false},
        {"closed at once, other state", false, true, false, true, {}, options_back, false, true},
        {"d then RETOUR", true, true, true, true, {options_fast}, options_back, false, true},
        {"d then Escape", true, true, true, true, {options_fast}, -1, false, true},
        {"p and e", false, true, false, true, {options_silent, options_exact}, -1, true, false},
        {"s then d then e",
         true,
         false,
         true,
         false,
         {options_sound, options_fast, options_exact},
         -1,
         true,
         true},
    };
    for (const Case& c : cases) {
        frame_pacing = c.pacing;
        sound_on = c.sound;
        DialogScript s;
        s.dialogs = {
            {DialogId::Options, c.result, [&] {
                 EXPECT_EQ(object_selected(DialogId::Options, options_exact), c.shown_exact) << c.what;
                 EXPECT_EQ(object_selected(DialogId::Options, options_fast), !c.shown_exact) << c.what;
                 EXPECT_EQ(object_selected(DialogId::Options, options_sound), c.shown_sound) << c.what;
                 EXPECT_EQ(object_selected(DialogId::Options, options_silent), !c.shown_sound) << c.what;
                 for (int object : c.pressed)
                     press_radio(object);
             }}};
        ScriptedDialogs guard(s);
        frame_state.redraw_pending = false;
        options_menu();
        EXPECT_EQ(frame_pacing, c.after_pacing) << c.what;
        EXPECT_EQ(sound_on, c.after_sound) << c.what;
        EXPECT_TRUE(frame_state.redraw_pending) << c.what;
    }
}

// Fast tape loading's radios and the volume's slider show the state as the
// dialog opens and take the user's choice on any close, Escape included.
TEST_F(Menus, FastTapeRadiosAndVolumeSlider)
{
    struct Case {
        const char* what;
        bool fast_tape;
        int volume;
        int pressed;  // a radio, or -1
        int slid_to;  // the slider's value set, or -1
        int result;
        bool after_fast_tape;
        int after_volume;
    };
    const Case cases[] = {
        {"closed at once", true, 100, -1, -1, -1, true, 100},
        {"normal tape, then RETOUR", true, 100, options_normal_tape, -1, options_back, false, 100},
        {"fast tape, then Escape", false, 30, options_fast_tape, -1, -1, true, 30},
        {"the slider down to 0", true, 100, -1, 0, -1, true, 0},
        {"the slider up, and a reset", false, 20, -1, 15, options_restart, false, 75},
        // A volume between two steps shows at the nearer and is kept.
        {"37 left alone", true, 37, -1, -1, -1, true, 37},
        {"37 one step up", true, 37, -1, 8, -1, true, 40},
    };
    for (const Case& c : cases) {
        fast_tape.enabled = c.fast_tape;
        sound_output.volume = c.volume;
        DialogScript s;
        s.dialogs = {{DialogId::Options, c.result, [&] {
                          EXPECT_EQ(object_selected(DialogId::Options, options_fast_tape), c.fast_tape) << c.what;
                          EXPECT_EQ(object_selected(DialogId::Options, options_normal_tape), !c.fast_tape) << c.what;
                          EXPECT_EQ(slider_value(DialogId::Options, options_volume) * volume_slider_step,
                                    (c.volume + 2) / 5 * 5)
                              << c.what;
                          if (c.pressed >= 0)
                              press_radio(c.pressed);
                          if (c.slid_to >= 0)
                              set_slider_value(DialogId::Options, options_volume, c.slid_to);
                      }}};
        ScriptedDialogs guard(s);
        options_menu();
        EXPECT_EQ(fast_tape.enabled, c.after_fast_tape) << c.what;
        EXPECT_EQ(sound_output.volume, c.after_volume) << c.what;
        EXPECT_TRUE(frame_pacing) << c.what << ": the speed radios are their own group";
        EXPECT_TRUE(sound_on) << c.what;
    }
    fast_tape = FastTapeState{};
    sound_output = SoundOutput{};
}

TEST_F(Menus, OptionsFromTheMainMenuBehaveAsFromF9)
{
    DialogScript s;
    s.dialogs = {{DialogId::Main, main_options},
                 {DialogId::Options, options_back, [] { press_radio(options_silent); }}};
    ScriptedDialogs guard(s);
    main_menu();
    EXPECT_FALSE(sound_on);
    EXPECT_TRUE(frame_pacing);
}

TEST_F(Menus, RestartLoadsOnlyPcFromTheMappedMonitor)
{
    memory.monitor_bank[0][0xFFE] = 0xF0;
    memory.monitor_bank[0][0xFFF] = 0x10;
    memory.monitor_bank[1][0xFFE] = 0xE8;
    memory.monitor_bank[1][0xFFF] = 0x42;
    memory.page_table[15] = memory.monitor_bank[1];
    cpu_state.PC = 0x2000;
    cpu_state.S = 0x5FF0;
    cpu_state.DP = 0x61;
    cpu_state.A = 0x11;
    unpack_cc(0x05);
    cell_at(0x20FE) = 0x99;
    DialogScript s;
    s.dialogs = {{DialogId::Options, options_restart}};
    ScriptedDialogs guard(s);
    options_menu();
    EXPECT_EQ(cpu_state.PC, 0xE842u);
    EXPECT_EQ(cpu_state.S, 0x5FF0u);
    EXPECT_EQ(cpu_state.DP, 0x61u);
    EXPECT_EQ(cpu_state.A, 0x11u);
    pack_cc();
    EXPECT_EQ(cpu_state.CC, 0x05u);
    EXPECT_EQ(cell_at(0x20FE), 0x99u);
    EXPECT_EQ(memory.page_table[15], memory.monitor_bank[1]);
}

TEST_F(Menus, HardResetRunsTheMachineReset)
{
    memory.monitor_bank[0][0xFFE] = 0xF0;
    memory.monitor_bank[0][0xFFF] = 0x10;
    cpu_state.PC = 0x2000;
    cpu_state.S = 0x5FF0;
    cpu_state.DP = 0x61;
    DialogScript s;
    s.dialogs = {{DialogId::Options, options_hard_reset}};
    ScriptedDialogs guard(s);
    options_menu();
    EXPECT_EQ(cpu_state.PC, 0xF010u);
    EXPECT_EQ(cpu_state.S, 0x8000u);
    EXPECT_EQ(cpu_state.DP, 0u);
}

// Quits through the main menu with a tape in; the exit step runs inside
// end_program and tells whether the tape is still in by then (--save-state
// writes it with the snapshot).
static void quit_with_tape(const std::string& path)
{
    insert_tape(path.c_str());
    add_exit_step([] { std::fprintf(stderr, tape.inserted ? "tape open\n" : "tape closed\n"); });
    DialogScript s;
    s.dialogs = {{DialogId::Main, main_quit}};
    ScriptedDialogs guard(s);
    main_menu();
}

TEST_F(Menus, QuitKeepsTheTapeForTheExitStepsAndEndsWithStatusZero)
{
    run_exit_in_fresh_process();
    write_file(dir + "/t.k7", Image{0x00});
    EXPECT_EXIT(quit_with_tape(dir + "/t.k7"), ::testing::ExitedWithCode(0), "tape open");
    EXPECT_EXIT(main_menu_action(main_quit), ::testing::ExitedWithCode(0), "");
}

// A headless run has no window: its dialogs take the shortcut keys of the
// key script and close as with Escape when the script runs out. The null
// host is in place and the library's dialogs are installed, so any call
// into the library would crash the test.
class HeadlessDialogs : public Menus {
protected:
    void SetUp() override
    {
        Menus::SetUp();
        use_library_dialogs();
        null_keys_release_all();
        script("");
    }
    static void script(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(load_key_script_text(text, "script", error)) << error;
    }
};

TEST_F(HeadlessDialogs, ShortcutsOfTheScriptActAsInTheWindow)
{
    struct Case {
        const char* what;
        const char* keys;
        void (*menu)();
        bool pacing, sound;  // after the menu, from pacing on and sound on
    };
    const Case cases[] = {
        {"no script: Escape at once", "", options_menu, true, true},
        {"d picks a donf, the script's end closes", "0 tap D\n", options_menu, false, true},
        {"p, then e again", "0 tap P\n+2 tap E\n+2 tap ESC\n", options_menu, true, false},
        {"shortcuts are letters whatever the case", "0 tap d\n+2 tap p\n", options_menu, false, false},
        {"the main menu's disk button takes no d", "0 tap D\n+2 tap ESC\n", main_menu, true, true},
        {"o leads to the options menu", "0 tap O\n+2 tap D\n+2 tap ESC\n", main_menu, false, true},
        {"n picks the normal tape and leaves speed and sound", "0 tap N\n", options_menu, true, true},
        {"keys after Escape are left for the machine", "0 tap ESC\n+2 tap D\n", options_menu, true, true},
    };
    for (const Case& c : cases) {
        frame_pacing = true;
        sound_on = true;
        null_keys_release_all();  // a case ending in Escape leaves it down
        script(c.keys);
        frame_state.redraw_pending = false;
        c.menu();
        EXPECT_EQ(frame_pacing, c.pacing) << c.what;
        EXPECT_EQ(sound_on, c.sound) << c.what;
        EXPECT_TRUE(frame_state.redraw_pending) << c.what;
    }
    EXPECT_EQ(key_script_pending(), 3) << "the last case's Escape release and its d are still to come";
    EXPECT_FALSE(fast_tape.enabled) << "n is the normal tape's shortcut";
    fast_tape = FastTapeState{};
}

// What a dialog did in the window, written as the keys of a "dialog" line,
// makes the headless dialog of a replay close the same way with the same
// radios, whatever keys the script presses meanwhile.
TEST_F(HeadlessDialogs, ADialogLineReplaysWhatTheWindowDialogDid)
{
    struct Case {
        const char* what;
        DialogId id;
        std::vector<int> clicked;  // radios, in order
        int closed_by;             // the window's result
        int replayed;              // the replay's: RETOUR is Escape
    };
    const Case cases[] = {
        {"a donf and pas de son, then RETOUR", DialogId::Options, {options_fast, options_silent}, 9, -1},
        {"Réinitialiser", DialogId::Options, {}, options_restart, options_restart},
        {"there and back, then RESET hard", DialogId::Options, {options_fast, options_exact}, options_hard_reset,
         options_hard_reset},
        {"Escape", DialogId::Options, {options_silent}, -1, -1},
        {"Options from the main menu", DialogId::Main, {}, main_options, main_options},
        {"QUITTER", DialogId::Main, {}, main_quit, main_quit},
        {"rewind the tape", DialogId::Cassette, {}, cassette_rewind, cassette_rewind},
    };
    for (const Case& c : cases) {
        prepare_options_dialog();
        const std::uint32_t before = dialog_choices(c.id);
        for (int object : c.clicked)
            press_radio(object);
        const std::uint32_t after = dialog_choices(c.id);
        const std::string keys = dialog_replay_keys(c.id, before, c.closed_by);

        prepare_options_dialog();
        script("0 dialog " + keys + "\n0 press H R K\n");
        EXPECT_EQ(run_dialog(c.id), c.replayed) << c.what << ": " << keys;
        EXPECT_EQ(dialog_choices(c.id), after) << c.what << ": " << keys;
        int left = 0;
        EXPECT_FALSE(dialog_take_queued_key(left)) << c.what << ": the keys were the dialog's";
    }
}

TEST_F(HeadlessDialogs, TapeDialogRewindsAndTheChooserCancels)
{
    write_file(dir + "/t.k7", Image{0xA5});
    insert_tape((dir + "/t.k7").c_str());
    cpu_state.PC = 0xF3FE;
    cassette_read_bit();  // the first bit of 0xA5 is spent
    script("0 tap K\n+2 tap R\n");
    main_menu();
    int byte = 0;
    for (int i = 0; i < 8; ++i) {
        cpu_state.PC = 0xF3FE;
        cassette_read_bit();
        byte = byte << 1 | (cpu_state.A == 0xFF);
    }
    EXPECT_EQ(byte, 0xA5) << "rewound to the first bit";

    script("0 tap K\n+2 tap L\n");  // no window, no chooser: cancelled
    main_menu();
    EXPECT_TRUE(tape.inserted);
    char path[16] = ".";
    EXPECT_FALSE(choose_file("t", path, sizeof path, "K7"));
}

static void quit_by_script()
{
    std::string error;
    load_key_script_text("0 tap Q\n", "script", error);
    main_menu();
}

// In English the menus take the English shortcuts, and the choosers'
// titles follow; French again gives back the arrays' own texts.
TEST_F(HeadlessDialogs, EnglishShortcutsAndTitles)
{
    struct Case {
        bool english;
        const char* keys;
        bool pacing;  // after the options menu, from pacing on
    };
    const Case cases[] = {
        {true, "0 tap F\n", false},  // "&Fast..."
        {true, "0 tap D\n", true},   // no d in English
        {false, "0 tap D\n", false}, // "a &donf..."
        {false, "0 tap F\n", true},
    };
    for (const Case& c : cases) {
        set_dialog_language(c.english);
        frame_pacing = true;
        null_keys_release_all();
        script(c.keys);
        options_menu();
        EXPECT_EQ(frame_pacing, c.pacing) << c.english << " " << c.keys;
    }
    set_dialog_language(true);
    EXPECT_STREQ(tape_chooser_title(), "Choose your tape");
    set_dialog_language(false);
    EXPECT_STREQ(tape_chooser_title(), "Choisissez votre K7");
    EXPECT_STREQ(cartridge_chooser_title(), "Choisissez votre MEMO5");
}

// The default language: French under a French or the C locale, English
// under any other; LC_ALL before LC_MESSAGES before LANG; the flag or
// setting before all.
TEST(Language, ByTheLocaleUnlessChosen)
{
    struct Case {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* chosen;
        bool english;
    };
    const Case cases[] = {
        {"", "", "", "", false},
        {"", "", "C", "", false},
        {"", "", "C.UTF-8", "", false},
        {"", "", "POSIX", "", false},
        {"", "", "fr_FR.UTF-8", "", false},
        {"", "", "fr_CA", "", false},
        {"", "", "en_US.UTF-8", "", true},
        {"", "", "de_DE.UTF-8", "", true},
        {"", "fr_FR.UTF-8", "en_GB.UTF-8", "", false},
        {"en_US.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8", "", true},
        {"C", "", "en_US.UTF-8", "", false},
        {"", "", "en_US.UTF-8", "fr", false},
        {"", "", "C", "en", true},
    };
    const Options kept = options;
    for (const Case& c : cases) {
        for (auto [name, value] : {std::pair{"LC_ALL", c.lc_all}, {"LC_MESSAGES", c.lc_messages}, {"LANG", c.lang}})
            *value ? setenv(name, value, 1) : unsetenv(name);
        options.language = c.chosen;
        EXPECT_EQ(menus_in_english(), c.english) << c.lc_all << "/" << c.lc_messages << "/" << c.lang << "/" << c.chosen;
    }
    options = kept;
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
    setenv("LC_ALL", "C", 1);
}

// A recording notes its language, and its replay takes it: a "language"
// line sets the menus' language before they are built.
TEST(Language, KeyScriptLine)
{
    const Options kept = options;
    std::string error;
    EXPECT_TRUE(load_key_script_text("0 language en\n", "s", error)) << error;
    EXPECT_EQ(options.language, "en");
    EXPECT_TRUE(load_key_script_text("0 language fr # as recorded\n", "s", error)) << error;
    EXPECT_EQ(options.language, "fr");
    EXPECT_FALSE(load_key_script_text("0 language de\n", "s", error));
    EXPECT_NE(error.find("language is fr or en, not \"de\""), std::string::npos) << error;
    options = kept;
}

TEST_F(HeadlessDialogs, QEndsTheRunWithStatusZero)
{
    run_exit_in_fresh_process();
    EXPECT_EXIT(quit_by_script(), ::testing::ExitedWithCode(0), "");
}

TEST(HeadlessRun, EscapeThenQFromTheKeyScriptEndsWithStatusZero)
{
    const std::string roms = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x7E, 0xF0, 0x00})}});
    const std::string dir = temp_dir();
    struct Case {
        const char* keys;
        int status;  // 3: the 500 frames ran out, the menu did not quit
    };
    const Case cases[] = {{"10 tap ESC\n+5 tap Q\n", 0}, {"10 tap ESC\n+5 tap ESC\n", 3}, {"10 tap Q\n", 3}};
    for (const Case& c : cases) {
        write_file(dir + "/keys", std::string(c.keys));
        // --exit-on with a value the program never stores: only QUITTER ends
        // the run with status 0 before the frames run out.
        const RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "500", "--keys",
                                        dir + "/keys", "--exit-on", "2100=77"});
        EXPECT_EQ(r.status, c.status) << c.keys << r.err;
    }
}
