// The list of the medium's save slots driven through a scripted dialog: what
// each slot shows, choosing one to load or only to use, an empty one, and
// slot 1 offered from an older mo6box's file of the medium's base name,
// refused when it holds another medium of that name.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/run_control.h"
#include "app/snapshot.h"
#include "app/state_files.h"
#include "cpu/cpu_state.h"
#include "devices/cassette.h"
#include "devices/memo5.h"
#include "dialog_script.h"
#include "support.h"
#include "ui/dialogs.h"
#include "ui/slot_list.h"
#include "video/surfaces.h"

namespace {

class SlotList : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fresh_machine();
        dir = temp_dir();
        setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
        cartridge = CartridgeState{};  // the tape names the slots
        tape = TapeState{};
        tape.inserted = true;
        tape.name = "game";
        tape.image = {1, 2, 3, 4};
        quick_slot = 1;
        select_object(DialogId::Slots, slots_load, true);
        select_object(DialogId::Slots, slots_select, false);
    }
    void TearDown() override
    {
        unsetenv("XDG_STATE_HOME");
        tape = TapeState{};
        quick_slot = 1;
        select_object(DialogId::Slots, slots_load, true);
        select_object(DialogId::Slots, slots_select, false);
    }
    // The machine's A register marks which state it is in.
    void save_in(int slot, std::uint32_t mark)
    {
        cpu_state.A = mark;
        choose_quick_slot(slot);
        quick_save();
    }
    void choose(int result, std::function<void()> user = nullptr)
    {
        DialogScript script;
        script.dialogs = {{DialogId::Slots, result, std::move(user)}};
        ScriptedDialogs guard(script);
        slot_list();
        EXPECT_EQ(script.runs.size(), 1u);
    }
    std::string dir;
};

}  // namespace

TEST_F(SlotList, ShowsEachSlotAndLoadsTheOneChosen)
{
    save_in(1, 0x11);
    save_in(2, 0x22);
    cpu_state.A = 0x33;
    const auto palette = pc_palette;

    choose(slots_first);
    EXPECT_EQ(cpu_state.A, 0x11u) << "slot 1 was not loaded";
    EXPECT_EQ(quick_slot, 1);
    EXPECT_NE(picture_message().find("state loaded from slot 1"), std::string::npos) << picture_message();
    // What the list showed as it opened: slot 2 in use, slots 1 and 2
    // saved with their pictures, the rest empty.
    EXPECT_EQ(slot_list_view.current, 2);
    for (int slot = 1; slot <= quick_slots; ++slot) {
        const SlotSummary& s = slot_list_view.slots[slot - 1];
        SCOPED_TRACE(slot);
        EXPECT_EQ(s.saved, slot <= 2);
        EXPECT_EQ(s.thumbnail.empty(), slot > 2);
        EXPECT_EQ(s.path, quick_state_path(slot));
        EXPECT_TRUE(s.problem.empty()) << s.problem;
        EXPECT_FALSE(s.former_name);
    }
    EXPECT_NE(slot_list_view.slots[0].saved_at, 0);
    EXPECT_TRUE(pc_palette == palette) << "the pictures' colours stayed in the palette";
}

TEST_F(SlotList, TheSecondRadioOnlyChoosesAndAnEmptySlotIsOnlyChosen)
{
    save_in(1, 0x11);
    save_in(2, 0x22);
    cpu_state.A = 0x33;
    choose(slots_first, [] {
        select_object(DialogId::Slots, slots_load, false);
        select_object(DialogId::Slots, slots_select, true);
    });
    EXPECT_EQ(quick_slot, 1);
    EXPECT_EQ(cpu_state.A, 0x33u) << "a slot only chosen was loaded";

    select_object(DialogId::Slots, slots_load, true);
    select_object(DialogId::Slots, slots_select, false);
    choose(slots_first + 4);
    EXPECT_EQ(quick_slot, 5);
    EXPECT_EQ(cpu_state.A, 0x33u);
    EXPECT_EQ(picture_message(), "slot 5 (empty): F7 saves there");

    // Back and Escape leave the slot and the machine as they were.
    for (int result : {slots_back, -1}) {
        choose(result);
        EXPECT_EQ(quick_slot, 5);
        EXPECT_EQ(cpu_state.A, 0x33u);
    }
}

// Slot 1 of a medium with no file of its own is the file an older mo6box
// wrote under the medium's base name: listed under that name, and loaded
// only when it holds the same medium.
TEST_F(SlotList, SlotOneOffersTheOlderFileAndRefusesItsOtherMedium)
{
    const std::string former = dir + "/state/mo6box/game.m6s";
    tape.image = {9, 9, 9};  // another tape named "game"
    cpu_state.A = 0x44;
    save_in(2, 0x44);  // makes the directory
    std::string error;
    ASSERT_TRUE(save_snapshot(former, error)) << error;
    std::remove(quick_state_path(2).c_str());
    tape.image = {1, 2, 3, 4};
    cpu_state.A = 0x55;

    const SlotSummary one = quick_slot_summary(1);
    EXPECT_TRUE(one.saved);
    EXPECT_TRUE(one.former_name);
    EXPECT_EQ(one.path, former);
    EXPECT_FALSE(one.thumbnail.empty());

    choose(slots_first);
    EXPECT_EQ(cpu_state.A, 0x55u) << "another medium's state was loaded";
    EXPECT_EQ(tape.image, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_NE(picture_message().find("not loaded: " + former + " was saved with another medium"), std::string::npos)
        << picture_message();

    // Once slot 1 has a file of its own, that is the one listed.
    save_in(1, 0x66);
    const SlotSummary own = quick_slot_summary(1);
    EXPECT_FALSE(own.former_name);
    EXPECT_EQ(own.path, quick_state_path(1));
}

// A file that is not a snapshot is listed as there but unreadable; choosing
// it gives the load's own refusal.
TEST_F(SlotList, AnUnreadableSlotIsListedAndItsLoadRefused)
{
    save_in(3, 0x11);
    write_file(quick_state_path(3), std::string("not a snapshot at all"));
    cpu_state.A = 0x77;
    const SlotSummary s = quick_slot_summary(3);
    EXPECT_TRUE(s.saved);
    EXPECT_EQ(s.problem, "not a snapshot");
    EXPECT_TRUE(s.thumbnail.empty());
    choose(slots_first + 2);
    EXPECT_EQ(cpu_state.A, 0x77u);
    EXPECT_NE(picture_message().find("cannot load the state: "), std::string::npos) << picture_message();
}
