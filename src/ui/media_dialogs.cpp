/*
 * Runs the file chooser for a tape or a cartridge, loads the image chosen, and takes media out
 * with a message. The chooser and the loader share one path buffer per medium, and its default is
 * set before the chooser opens. A path is remembered as recent only once its image has loaded.
 */
#include "ui/media_dialogs.h"

#include <cerrno>

#include "app/image_file.h"
#include "app/recent_media.h"
#include "app/run_control.h"
#include "devices/cassette.h"
#include "devices/memo5.h"
#include "frame/requests.h"
#include "ui/dialogs.h"

void cassette_action(int result)
{
    if (result == cassette_play) {
        if (!choose_file(tape_chooser_title(), tape_path.data(), path_size, "K7"))
            return;
        // errno must still be that of the failed load when it is reported, so no other call may
        // come between the two.
        if (insert_tape(tape_path.data()))
            remember_recent(MediumKind::Tape, tape_path.data());
        else
            report_unusable_image("tape", tape_path.data(), errno);
    } else if (result == cassette_rewind) {
        rewind_tape();
    } else if (result == cassette_eject) {
        eject_tape_with_message();
    }
    // Recording, RETOUR and Escape: no tape writing exists.
}

int cassette_dialog()
{
    // The chooser's start is fixed by what the directory holds when the
    // dialog first opens, whichever button is chosen then.
    set_default_path(tape_path, "./k7");
    const int result = run_dialog(DialogId::Cassette);
    cassette_action(result);
    request_redraw();
    return result;
}

void load_memo5()
{
    set_default_path(cartridge_path, "./memo5");
    if (choose_file(cartridge_chooser_title(), cartridge_path.data(), path_size, "M5")) {
        if (load_memo5_file(cartridge_path.data()))
            remember_recent(MediumKind::Cartridge, cartridge_path.data());
        else
            report_unusable_image("cartridge", cartridge_path.data(), errno);
    }
    request_redraw();
}

void eject_tape_with_message()
{
    if (!tape.inserted) {
        show_message("no tape to take out");
        return;
    }
    // A copy, because the message is built after eject_tape, whatever that leaves in tape.
    const std::string name = tape.name;
    eject_tape();
    show_message("tape taken out: " + name);
}

void eject_cartridge_with_message()
{
    if (!cartridge.loaded) {
        show_message("no cartridge to take out");
        return;
    }
    // Copied for the same reason: remove_cartridge comes before the message.
    const std::string name = cartridge.name;
    remove_cartridge();
    request_redraw();
    show_message("cartridge taken out: " + name);
}
