#include "app/start_media.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/files.h"
#include "app/options.h"
#include "app/rom_images.h"
#include "devices/cassette.h"
#include "devices/memo5.h"
#include "app/host.h"
#include "app/image_file.h"
#include "app/recent_media.h"

[[noreturn]] static void cannot_open(const char* what, const std::string& path, int error)
{
    std::fprintf(stderr, "mo6box: cannot open %s %s: %s\n", what, path.c_str(), file_error_text(error));
    host.close();
    std::exit(2);
}

// Where a chooser opens the first time: the folder of the newest of its
// recent media, else the user's own ./k7 or ./memo5 when there is one, else
// the demo media, so a new user finds something to load (the tape chooser
// lists only tapes there, the cartridge chooser only cartridges). A medium
// given at start moves it to that medium's folder.
static void first_chooser_folders()
{
    const std::string demo = demo_media_dir();
    struct Chooser {
        PathBuffer& path;
        const char* own;
        MediumKind kind;
    };
    for (const Chooser& c : {Chooser{tape_path, "./k7", MediumKind::Tape},
                             Chooser{cartridge_path, "./memo5", MediumKind::Cartridge}}) {
        struct stat st {};
        const std::vector<std::string> recent = existing_recent(c.kind);
        if (!recent.empty() && c.path[0] == '\0')
            remember_path(c.path, recent.front().c_str());
        if (stat(c.own, &st) == 0 && S_ISDIR(st.st_mode))
            set_default_path(c.path, c.own);
        else if (!demo.empty())
            set_default_path(c.path, demo.c_str());
    }
}

void insert_start_media()
{
    first_chooser_folders();
    if (!options.tape.empty()) {
        if (!insert_tape(options.tape.c_str()))
            cannot_open("tape", options.tape, errno);
        remember_path(tape_path, options.tape.c_str());
        remember_recent(MediumKind::Tape, options.tape.c_str());
    }
    if (!options.cart.empty()) {
        if (!load_memo5_file(options.cart.c_str()))
            cannot_open("cartridge", options.cart, errno);
        remember_path(cartridge_path, options.cart.c_str());
        remember_recent(MediumKind::Cartridge, options.cart.c_str());
    }
}
