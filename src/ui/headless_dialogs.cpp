// Dialogs of a headless run. There is no window and the library must not be
// called (it fails without a display), so a dialog takes its keys from the
// --keys script, as the window would take them from the keyboard: a button's
// shortcut letter closes the dialog with that button, a radio's selects it
// within its group, Escape closes with -1; disabled objects take nothing.
// When the script has no event left the dialog closes as with Escape, so a
// run never waits on a dialog nobody can see.
#include <allegro.h>

#include <array>
#include <cctype>
#include <string>

#include "devices/keyboard.h"
#include "platform/host.h"
#include "platform/key_script.h"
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

// What a fresh press of key does: the index of the object it closes the
// dialog with, -1 for Escape, or -2 when the dialog stays open.
int press(DIALOG* dialog, int code)
{
    if (code == pc_escape)
        return -1;
    for (int i = 0; dialog[i].proc; ++i) {
        DIALOG& d = dialog[i];
        if (d.key == 0 || (d.flags & D_DISABLED) || pc_code_of_letter(d.key) != code)
            continue;
        if (d.proc == d_radio_proc)
            choose_radio(dialog, i);
        else if (d.flags & D_EXIT)
            return i;
    }
    return -2;
}

}  // namespace

int headless_dialog(DialogId id)
{
    DIALOG* dialog = dialog_of(id);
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
