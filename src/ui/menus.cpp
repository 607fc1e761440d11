/*
 * Runs the main and options dialogs and turns the object that closed each into a change of machine
 * state. The options menu and the media dialogs reached from the main menu run after its own
 * dialog has closed. The options dialog is filled from the shared settings before it opens and
 * read back into them after it closes, whatever closed it. Messages about inserted media come from
 * comparing the state before and after, since the dialogs do not tell whether a load worked.
 */
#include "ui/menus.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/requests.h"
#include "app/options.h"
#include "app/run_control.h"
#include "app/session.h"
#include "cpu/cpu_state.h"
#include "devices/cassette.h"
#include "app/image_file.h"
#include "devices/memo5.h"
#include "devices/sound.h"
#include "memory/pages.h"
#include "debugger/console.h"
#include "ui/dialogs.h"
#include "app/fast_tape.h"
#include "app/frame_loop.h"
#include "app/sound_output.h"
#include "app/sound_voice.h"
#include "ui/media_dialogs.h"
#include "ui/slot_list.h"

void install_menus()
{
    install_menu_handlers({main_menu, options_menu, debugger_session, slot_list});
    set_dialog_language(menus_in_english());
    unusable_image_reported = [](const std::string& line) { show_message(line); };
}

// The tape dialog's outcome, on the picture: a tape put in, or the same
// tape back at its start. A refused image is told by the image's report.
static void tape_dialog_with_message()
{
    // Compared below by image as well as name, so another tape of the same name is announced,
    // while a cancelled chooser or the same tape put in again is not.
    const TapeState before = tape;
    const int result = cassette_dialog();
    if (result == cassette_rewind)
        show_message(tape.inserted ? "tape rewound: " + tape.name : "no tape to rewind");
    else if (tape.inserted && (!before.inserted || tape.image != before.image || tape.name != before.name))
        show_message("tape inserted: " + tape.name + " (" + std::to_string(tape.image.size()) + " bytes)");
}

static void cartridge_with_message()
{
    const CartridgeState before = cartridge;
    // The bank's content is copied before the load, so that a different cartridge of the same name
    // still shows as a change.
    std::vector<cell> bank_before(memory.cartridge_bank, memory.cartridge_bank + memo5_size);
    load_memo5();
    if (cartridge.loaded &&
        (!before.loaded || cartridge.name != before.name ||
         !std::equal(bank_before.begin(), bank_before.end(), memory.cartridge_bank)))
        show_message("cartridge inserted: " + cartridge.name);
}

void main_menu_action(int result)
{
    switch (result) {
    case main_tape:
        tape_dialog_with_message();
        break;
    case main_cartridge:
        cartridge_with_message();
        break;
    case main_eject_cartridge:
        eject_cartridge_with_message();
        break;
    case main_options:
        options_menu();
        break;
    case main_quit:
        end_program(0);
    default:
        break; // RETOUR, Escape
    }
}

void main_menu()
{
    main_menu_action(run_dialog(DialogId::Main));
    request_redraw();
}

// Rounds to the nearest step: with steps of 5, volume 52 gives (52 + 2) / 5 = 10 and 53 gives 11.
static int slider_position(int volume) { return (volume + volume_slider_step / 2) / volume_slider_step; }

void prepare_options_dialog()
{
    // The two radios of a pair get opposite values, so exactly one of them is selected.
    select_object(DialogId::Options, options_exact, frame_pacing);
    select_object(DialogId::Options, options_fast, !frame_pacing);
    select_object(DialogId::Options, options_sound, sound_on);
    select_object(DialogId::Options, options_silent, !sound_on);
    select_object(DialogId::Options, options_fast_tape, fast_tape.enabled);
    select_object(DialogId::Options, options_normal_tape, !fast_tape.enabled);
    set_slider_value(DialogId::Options, options_volume, slider_position(sound_output.volume));
}

void options_menu_action(int result)
{
    // Reading one radio of each pair is enough, the other being its opposite.
    frame_pacing = object_selected(DialogId::Options, options_exact);
    sound_on = object_selected(DialogId::Options, options_sound);
    fast_tape.enabled = object_selected(DialogId::Options, options_fast_tape);
    // A volume of the settings between two steps stays as it is unless the
    // slider moved.
    const int position = slider_value(DialogId::Options, options_volume);
    // For volume 52 the slider opens at 10; left there, nothing is written, where 10 * 5 would
    // lower the volume to 50.
    if (position != slider_position(sound_output.volume))
        set_sound_volume(position * volume_slider_step);
    // The reset vector of the monitor bank in use, and nothing else: the
    // program restarts with every register, flag and cell as it was.
    if (result == options_restart)
        soft_reset();
    else if (result == options_hard_reset)
        hard_reset();
    request_redraw();
}

void options_menu()
{
    prepare_options_dialog();
    options_menu_action(run_dialog(DialogId::Options));
}
