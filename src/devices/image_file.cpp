#include "devices/image_file.h"

#include <sys/stat.h>

#include <cstring>

#include "core/files.h"

std::FILE* open_image(const char* path) { return open_regular_file(path, "rb"); }

void report_unusable_image(const char* what, const char* path, int error)
{
    std::fprintf(stderr, "mo6box: cannot open %s %s\n", what, file_error(path, error).c_str());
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
