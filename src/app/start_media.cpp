#include "app/start_media.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/files.h"
#include "app/options.h"
#include "devices/cassette.h"
#include "devices/memo5.h"
#include "app/host.h"

[[noreturn]] static void cannot_open(const char* what, const std::string& path, int error)
{
    std::fprintf(stderr, "mo6box: cannot open %s %s: %s\n", what, path.c_str(), file_error_text(error));
    host.close();
    std::exit(2);
}

void insert_start_media()
{
    if (!options.tape.empty()) {
        if (!insert_tape(options.tape.c_str()))
            cannot_open("tape", options.tape, errno);
        remember_path(tape_path, options.tape.c_str());
    }
    if (!options.cart.empty()) {
        if (!load_memo5_file(options.cart.c_str()))
            cannot_open("cartridge", options.cart, errno);
        remember_path(cartridge_path, options.cart.c_str());
    }
}
