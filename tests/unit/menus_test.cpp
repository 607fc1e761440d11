// The main and options menus driven through scripted dialogs: each closing
// object's action on the machine, the options radios' round trip, and what a
// headless run (no dialogs) does with a menu request.
#include <gtest/gtest.h>

#include "core/frame.h"
#include "core/session.h"
#include "cpu/cpu_state.h"
#include "devices/cassette.h"
#include "devices/memo5.h"
#include "devices/sound.h"
#include "dialog_script.h"
#include "memory/pages.h"
#include "support.h"
#include "ui/menus.h"

namespace {

// The radio a user clicks (or whose key is pressed): on, and the other of
// its group off, as the library's radio object does.
void press_radio(int object)
{
    const int other = object == options_exact   ? options_fast
                      : object == options_fast  ? options_exact
                      : object == options_sound ? options_silent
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
        redraw_pending = false;
        main_menu();
        EXPECT_TRUE(redraw_pending) << result;
        EXPECT_EQ(cpu_state.PC, 0x1234u) << result;
        EXPECT_TRUE(frame_pacing);
        EXPECT_EQ(tape.file, nullptr);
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
    ASSERT_NE(tape.file, nullptr);
    cpu_state.PC = 0xF3FE;
    cassette_read_bit();
    EXPECT_EQ(cpu_state.A, 0xFFu) << "the first bit of 0xC3";
    main_menu();
    EXPECT_EQ(cartridge_bank[0], 0x5Au);
    EXPECT_EQ(cartridge_bank[8191], 0x5Au);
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
        redraw_pending = false;
        options_menu();
        EXPECT_EQ(frame_pacing, c.after_pacing) << c.what;
        EXPECT_EQ(sound_on, c.after_sound) << c.what;
        EXPECT_TRUE(redraw_pending) << c.what;
    }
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
    monitor_bank[0][0xFFE] = 0xF0;
    monitor_bank[0][0xFFF] = 0x10;
    monitor_bank[1][0xFFE] = 0xE8;
    monitor_bank[1][0xFFF] = 0x42;
    page_table[15] = monitor_bank[1];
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
    EXPECT_EQ(page_table[15], monitor_bank[1]);
}

TEST_F(Menus, HardResetRunsTheMachineReset)
{
    monitor_bank[0][0xFFE] = 0xF0;
    monitor_bank[0][0xFFF] = 0x10;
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
// end_program and tells whether the tape was closed by then.
static void quit_with_tape(const std::string& path)
{
    insert_tape(path.c_str());
    add_exit_step([] { std::fprintf(stderr, tape.file ? "tape open\n" : "tape closed\n"); });
    DialogScript s;
    s.dialogs = {{DialogId::Main, main_quit}};
    ScriptedDialogs guard(s);
    main_menu();
}

TEST_F(Menus, QuitClosesTheTapeAndEndsWithStatusZero)
{
    write_file(dir + "/t.k7", Image{0x00});
    EXPECT_EXIT(quit_with_tape(dir + "/t.k7"), ::testing::ExitedWithCode(0), "tape closed");
    EXPECT_EXIT(main_menu_action(main_quit), ::testing::ExitedWithCode(0), "");
}

TEST_F(Menus, HeadlessRunsCloseEveryDialogAsEscape)
{
    // The null host is in place and the library's dialogs are installed:
    // no window, so no library call; a menu request changes nothing.
    use_library_dialogs();
    frame_pacing = false;
    sound_on = true;
    cpu_state.PC = 0x4321;
    redraw_pending = false;
    main_menu();
    EXPECT_TRUE(redraw_pending);
    options_menu();
    EXPECT_FALSE(frame_pacing);
    EXPECT_TRUE(sound_on);
    EXPECT_EQ(cpu_state.PC, 0x4321u);
    main_menu_action(main_tape);
    main_menu_action(main_cartridge);
    EXPECT_EQ(tape.file, nullptr);
    char path[16] = ".";
    EXPECT_FALSE(choose_file("t", path, sizeof path, "K7"));
}
