#include "app/picture_files.h"

#include <cerrno>
#include <cstdio>

#include "app/files.h"
#include "app/options.h"
#include "app/session.h"
#include "video/screen.h"

void print_screen_checksum()
{
    std::printf("screen checksum %08X\n", static_cast<unsigned>(surface_checksum(screen_state.picture_kind)));
}

bool write_picture_png(const char* path) { return write_png(path, screen_state.picture_kind); }

void write_screenshot()
{
    if (!write_png(options.screenshot.c_str(), screen_state.picture_kind)) {
        std::fprintf(stderr, "mo6box: cannot write %s\n", file_error(options.screenshot, errno).c_str());
        report_output_failure();
    }
}
