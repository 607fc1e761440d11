#include "app/key_tables.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/files.h"
#include "devices/keyboard.h"

void load_key_tables(const char* path)
{
    default_key_tables();

    // No remap.key is the usual case and goes unsaid; one that is there but
    // cannot be read (a directory, a FIFO that would block) is reported.
    std::FILE* f = open_regular_file(path, "r");
    if (!f) {
        if (errno != ENOENT)
            std::fprintf(stderr, "mo6box: %s (the default keys stand)\n", file_error(path, errno).c_str());
        return;
    }
    // Every entry of a remapping fits in a few kilobytes; reading a huge
    // file (or a device that never ends) whole would only exhaust memory.
    constexpr std::size_t remap_size_limit = 1 << 20;
    std::string text;
    char chunk[4096];
    for (std::size_t n; text.size() < remap_size_limit && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        text.append(chunk, n);
    std::fclose(f);
    apply_remap_text(text);
}

void load_key_tables()
{
    load_key_tables("remap.key");
}
