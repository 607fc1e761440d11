#include "debugger/s19.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "app/files.h"
#include "memory/pages.h"
#include "app/console.h"

// Moves past the next 'S'; false at the end of the file.
static bool skip_to_record(std::FILE* f)
{
    for (int ch; (ch = std::fgetc(f)) != EOF;)
        if (ch == 'S')
            return true;
    return false;
}

// A file for the whole 64 KB in 16-byte records takes under 200 KB; a larger
// one is refused rather than read for minutes.
constexpr long s19_size_limit = 4L << 20;

int load_s19(const char* file_name)
{
    std::FILE* f = open_regular_file(file_name, "r");
    struct stat st {};
    if (f && fstat(fileno(f), &st) == 0 && st.st_size > s19_size_limit) {
        std::fclose(f);
        f = nullptr;
        errno = EFBIG;
    }
    if (!f) {
        console_print("\n%s", file_error(file_name, errno).c_str());
        return -1;
    }
    while (skip_to_record(f)) {
        if (std::fgetc(f) != '1')
            continue;
        unsigned count = 0, address = 0;
        // A record whose count or address is not hexadecimal carries nothing
        // we could place: it is passed over like any other record.
        if (std::fscanf(f, "%2x%4x", &count, &address) != 2)
            continue;
        console_print("\nadr:%04X  lg;%02X\n", address, count);
        for (unsigned i = 0; i + 3 < count; ++i) {
            unsigned byte;
            // A data field that is not hexadecimal ends the record there;
            // the bytes before it stay loaded.
            if (std::fscanf(f, "%2x", &byte) != 1)
                break;
            console_print("%02X ", byte & 0xFF);
            store_byte((address + i) & 0xFFFF, static_cast<std::uint8_t>(byte));
        }
    }
    const bool failed = std::ferror(f);
    if (failed)
        console_print("\n%s", file_error(file_name, errno).c_str());
    std::fclose(f);
    return failed ? -1 : 0;
}
