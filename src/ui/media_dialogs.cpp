#include "ui/media_dialogs.h"

#include <cerrno>

#include "app/image_file.h"
#include "devices/cassette.h"
#include "frame/requests.h"
#include "ui/dialogs.h"

void cassette_action(int result)
{
    if (result == cassette_play) {
        if (choose_file(tape_chooser_title(), tape_path.data(), path_size, "K7") && !insert_tape(tape_path.data()))
            report_unusable_image("tape", tape_path.data(), errno);
    } else if (result == cassette_rewind) {
        rewind_tape();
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
    if (choose_file(cartridge_chooser_title(), cartridge_path.data(), path_size, "M5") &&
        !load_memo5_file(cartridge_path.data()))
        report_unusable_image("cartridge", cartridge_path.data(), errno);
    request_redraw();
}
