#pragma once
// The list of the nine save slots of the medium in use (Alt+0): each slot's
// picture, when it was saved, or that it is empty. Choosing a slot loads it
// as F8 would (the same refusals), or with the second radio only makes it
// the slot of F7 and F8; an empty slot is only chosen.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/state_files.h"

// Objects of the slot dialog: the frame, the title, the nine slots (keys 1
// to 9, in a three by three grid), the two radios of what choosing does, and
// the button that closes it.
constexpr int slots_first = 2, slots_load = 11, slots_select = 12, slots_back = 13;

// What the slot objects draw, gathered as the list opens.
struct SlotListView {
    std::array<SlotSummary, quick_slots> slots;
    // Each slot picture's colours, as the palette entries they are shown in.
    std::array<std::vector<std::uint8_t>, quick_slots> palette_index;
    int current = 1;               // the slot F7 and F8 use
    char title[96] = {};
    bool in_english = false;
};
extern SlotListView slot_list_view;

// The first palette entry given to the pictures: the entries below are the
// machine's colours and the menus'.
constexpr int slot_colours_first = 32;

// Gathers the slots and gives their pictures' colours palette entries
// (slot_colours_first on; past the last entry, the nearest one given).
void prepare_slot_list();
// The closing object's action (-1: Escape), the palette put back.
void slot_list_action(int result);
// The key's handler: the dialog, then its action.
void slot_list();
