#include "devices/image_file.h"

#include <sys/stat.h>

#include <cstring>

#include "app/files.h"

std::uint32_t media_changes = 0;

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
