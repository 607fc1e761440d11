// Dialogs of a headless run. There is no window and the library must not be
// called (it fails without a display), so a dialog takes its keys from the
// --keys script, as the window would take them from the keyboard: a button's
// shortcut letter closes the dialog with that button, a radio's selects it
// within its group, Escape closes with -1; disabled objects take nothing.
// When the script has no event left the dialog closes as with Escape, so a
// run never waits on a dialog nobody can see. The keys of the script's
// "dialog" lines come first: a recorded run writes there what each of its
// dialogs did in the window, which the machine never sees.
#include <allegro.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <string>

#include "devices/keyboard.h"
#include "app/host.h"
#include "app/key_script.h"
#include "ui/dialog_arrays.h"

namespace {

int pc_code_of_letter(int letter)
{
    return key_code_by_name(std::string(1, static_cast<char>(std::toupper(letter))));
}

void choose_radio(DIALOG* dialog, int chosen)
{
    for (int i = 0; dialog[i].proc; ++i)
        if (dialog[i].proc == d_radio_proc && dialog[i].d1 == dialog[chosen].d1)
            dialog[i].flags &= ~D_SELECTED;
    dialog[chosen].flags |= D_SELECTED;
}

// The object whose shortcut matches: a radio is chosen and the dialog
// stays open (-2), an exit object closes it with its index.
int press_shortcut(DIALOG* dialog, bool (*matches)(int shortcut, int wanted), int wanted)
{
    for (int i = 0; dialog[i].proc; ++i) {
        DIALOG& d = dialog[i];
        if (d.key == 0 || (d.flags & D_DISABLED) || !matches(d.key, wanted))
            continue;
        if (d.proc == d_radio_proc)
            choose_radio(dialog, i);
        else if (d.flags & D_EXIT)
            return i;
    }
    return -2;
}

// What a fresh press of key does: the index of the object it closes the
// dialog with, -1 for Escape, or -2 when the dialog stays open.
int press(DIALOG* dialog, int code)
{
    if (code == pc_escape)
        return -1;
    return press_shortcut(dialog, [](int shortcut, int c) { return pc_code_of_letter(shortcut) == c; }, code);
}

// The same for a letter of a "dialog" line (27: Escape).
int press_letter(DIALOG* dialog, int letter)
{
    if (letter == 27)
        return -1;
    return press_shortcut(
        dialog, [](int shortcut, int l) { return std::tolower(shortcut) == std::tolower(l); }, letter);
}

}  // namespace

std::uint32_t dialog_choices(DialogId id)
{
    std::uint32_t selected = 0;
    DIALOG* dialog = dialog_of(id);
    for (int i = 0; dialog[i].proc && i < 32; ++i)
        if (dialog[i].proc == d_radio_proc && (dialog[i].flags & D_SELECTED))
            selected |= 1u << i;
    return selected;
}

std::string dialog_replay_keys(DialogId id, std::uint32_t before, int result)
{
    DIALOG* dialog = dialog_of(id);
    std::string keys;
    const std::uint32_t chosen = dialog_choices(id) & ~before;
    for (int i = 0; dialog[i].proc && i < 32; ++i)
        if (chosen & 1u << i)
            keys += static_cast<char>(dialog[i].key);
    if (result >= 0 && dialog[result].proc && dialog[result].key && !(dialog[result].flags & D_DISABLED))
        keys += static_cast<char>(dialog[result].key);
    else
        keys += "\\e";
    return keys;
}

int headless_dialog(DialogId id)
{
    DIALOG* dialog = dialog_of(id);
    for (int letter; dialog_take_queued_key(letter);) {
        const int result = press_letter(dialog, letter);
        if (result != -2)
            return result;
    }
    // Keys down as the dialog opens count as pressed in it: the script's
    // events after the menu key came forward while the machine waited for
    // that key's release (the menu key itself is up by then).
    std::array<bool, 128> held{};
    for (;;) {
        for (int c = 1; c < 128; ++c) {
            const bool down = host.key_down(static_cast<std::uint8_t>(c));
            if (down && !held[c]) {
                const int result = press(dialog, c);
                if (result != -2)
                    return result;
            }
            held[c] = down;
        }
        if (key_script_pending() == 0)
            return -1;
        key_script_wait();  // the script's next events, at once
    }
}
