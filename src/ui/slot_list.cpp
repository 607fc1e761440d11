/*
 * Gathers the save slots and lends their pictures palette entries while the dialog is open, then
 * puts the palette back and chooses or loads a slot. prepare_slot_list fills slot_list_view, which
 * the dialog draws from, and saves the palette that slot_list_action restores, so the two must run
 * in that order.
 */
#include "ui/slot_list.h"

#include <cstdio>

#include "app/medium_identity.h"
#include "app/options.h"
#include "app/run_control.h"
#include "frame/requests.h"
#include "ui/dialogs.h"
#include "video/surfaces.h"

SlotListView slot_list_view;

namespace {

// The entries the pictures took, as they were.
std::array<PcColour, 256> palette_before;

int distance(PcColour a, PcColour b)
{
    const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
    return r * r + g * g + bl * bl;
}

// last is exclusive, and a tie keeps the lowest entry.
int nearest_entry(PcColour c, int last)
{
    int best = slot_colours_first;
    for (int i = slot_colours_first; i < last; ++i)
        if (distance(pc_palette[i], c) < distance(pc_palette[best], c))
            best = i;
    return best;
}

}  // namespace

void prepare_slot_list()
{
    SlotListView& v = slot_list_view;
    v.current = quick_slot;
    v.in_english = menus_in_english();
    std::snprintf(v.title, sizeof v.title, v.in_english ? "Saves of %s" : "Sauvegardes de %s",
                  inserted_medium_identity().c_str());
    // Taken before the first set_pc_colour; later, it would hold the pictures' colours.
    palette_before = pc_palette;
    int next = slot_colours_first;
    for (int slot = 1; slot <= quick_slots; ++slot) {
        SlotSummary& s = v.slots[slot - 1];
        s = quick_slot_summary(slot);
        std::vector<std::uint8_t>& entries = v.palette_index[slot - 1];
        entries.clear();
        for (const PcColour& c : s.thumbnail.colours) {
            // Entries 32 to 255 go out in slot order, 224 in all, so it is the later slots that
            // fall back on near colours.
            if (next < 256) {
                set_pc_colour(next, c);
                entries.push_back(static_cast<std::uint8_t>(next++));
            } else {
                entries.push_back(static_cast<std::uint8_t>(nearest_entry(c, next)));
            }
        }
    }
}

void slot_list_action(int result)
{
    for (int i = slot_colours_first; i < 256; ++i)
        set_pc_colour(i, palette_before[i]);
    request_redraw();
    if (result < slots_first || result >= slots_first + quick_slots)
        return;  // Back, Escape, a radio
    const int slot = result - slots_first + 1;
    // An empty slot is chosen whichever radio is selected, as it holds nothing to load.
    if (!slot_list_view.slots[slot - 1].saved) {
        choose_quick_slot(slot);
        show_message("slot " + std::to_string(slot) + " (empty): F7 saves there");
    } else if (object_selected(DialogId::Slots, slots_select)) {
        choose_quick_slot(slot);
    } else {
        quick_load_slot(slot);
    }
}

void slot_list()
{
    prepare_slot_list();
    slot_list_action(run_dialog(DialogId::Slots));
}
