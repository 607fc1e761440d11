#include "app/image_file.h"

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <utility>

#include "app/files.h"
#include "devices/cassette.h"
#include "devices/memo5.h"
#include "frame/requests.h"

PathBuffer tape_path{};
PathBuffer cartridge_path{};

std::FILE* open_image(const char* path) { return open_regular_file(path, "rb"); }

void (*unusable_image_reported)(const std::string& line) = nullptr;

void report_unusable_image(const char* what, const char* path, int error)
{
    const std::string line = std::string("cannot open ") + what + " " + file_error(path, error);
    std::fprintf(stderr, "mo6box: %s\n", line.c_str());
    if (unusable_image_reported)
        unusable_image_reported(line);
}

bool read_image(const char* path, std::size_t limit, std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = open_image(path);
    if (!f)
        return false;
    bytes.clear();
    // Refused by its size before a byte is read: a huge file would otherwise
    // cost its first limit bytes of memory and time for nothing.
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > limit) {
        std::fclose(f);
        errno = EFBIG;
        return false;
    }
    std::uint8_t chunk[65536];
    bool failed = false;
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        if (bytes.size() + n > limit) {
            failed = true;
            errno = EFBIG;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (!failed && std::ferror(f))
        failed = true;  // errno tells why
    std::fclose(f);
    if (failed)
        bytes.clear();
    return !failed;
}

std::string image_base_name(const char* path)
{
    std::string name = path;
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

void set_default_path(PathBuffer& path, const char* dir)
{
    if (path[0] != '\0')
        return;
    struct stat st;
    if (stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && std::strlen(dir) + 2 <= path.size())
        std::snprintf(path.data(), path.size(), "%s/", dir);
    else
        std::strcpy(path.data(), ".");
}

void remember_path(PathBuffer& path, const char* chosen)
{
    if (std::strlen(chosen) < path.size())
        std::strcpy(path.data(), chosen);
}

bool insert_tape(const char* path)
{
    eject_tape();
    std::vector<std::uint8_t> image;
    if (!read_image(path, tape_size_limit, image))
        return false;
    insert_tape_image(std::move(image), image_base_name(path));
    return true;
}

bool load_memo5_file(const char* path)
{
    request_redraw();
    std::FILE* f = open_image(path);
    if (!f)
        return false;
    // Read whole before the bank is touched: a read that fails part-way
    // (a file of /proc) leaves the cartridge in as it was.
    std::array<std::uint8_t, memo5_size> image;
    image.fill(0xFF);
    errno = 0;
    const bool cut = std::fread(image.data(), 1, image.size(), f) < image.size() && std::ferror(f);
    const int error = errno ? errno : EIO;
    std::fclose(f);
    if (cut) {
        errno = error;
        return false;
    }
    insert_cartridge_image(image.data(), image.size(), image_base_name(path));
    return true;
}
