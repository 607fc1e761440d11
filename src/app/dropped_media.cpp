#include "app/dropped_media.h"

#include <cerrno>
#include <strings.h>

#include "app/run_control.h"
#include "app/snapshot.h"
#include "app/text.h"
#include "devices/cassette.h"
#include "app/image_file.h"
#include "app/recent_media.h"
#include "devices/memo5.h"

static bool has_extension(const std::string& path, const char* extension)
{
    const std::size_t dot = path.find_last_of("./");
    return dot != std::string::npos && path[dot] == '.' && strcasecmp(path.c_str() + dot, extension) == 0;
}

bool insert_dropped_file(const std::string& path)
{
    if (has_extension(path, ".k7")) {
        if (!insert_tape(path.c_str())) {
            report_unusable_image("tape", path.c_str(), errno);
            return false;
        }
        remember_path(tape_path, path.c_str());
        remember_recent(MediumKind::Tape, path.c_str());
        show_message("tape inserted: " + tape.name + " (" + std::to_string(tape.image.size()) + " bytes)");
        return true;
    }
    if (has_extension(path, ".m5")) {
        if (!load_memo5_file(path.c_str())) {
            report_unusable_image("cartridge", path.c_str(), errno);
            return false;
        }
        remember_path(cartridge_path, path.c_str());
        remember_recent(MediumKind::Cartridge, path.c_str());
        show_message("cartridge inserted: " + cartridge.name);
        return true;
    }
    if (has_extension(path, ".m6s")) {
        std::string error;
        if (!load_snapshot(path, error)) {
            show_message("cannot load the state: " + error);
            return false;
        }
        const std::string& other = snapshot_other_rom_images();
        show_message("state loaded: " + printable_text(path) +
                     (other.empty() ? "" : " (made with other ROM images: " + other + ")"));
        return true;
    }
    show_message("not a tape (.k7), cartridge (.m5) or snapshot (.m6s): " +
                 printable_text(path.substr(path.find_last_of('/') + 1)));
    return false;
}
