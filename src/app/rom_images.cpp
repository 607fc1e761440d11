#include "app/rom_images.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "app/files.h"
#include "app/options.h"

std::array<std::uint32_t, rom_image_files.size()> rom_image_crcs{};

static std::string join(const std::string& dir, const char* name)
{
    return dir.empty() || dir == "." ? name : dir + "/" + name;
}

std::string rom_image_path(const std::string& dir, const RomImageFile& image) { return join(dir, image.name); }

static std::string program_dir()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "";
    path[n] = 0;
    std::string s(path);
    return s.substr(0, s.find_last_of('/'));
}

static std::string user_rom_dir() { return user_directory("XDG_DATA_HOME", "/.local/share", "/roms"); }

static bool same_directory(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0)
        return a == b;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

static std::vector<std::string> firmware_dirs()
{
    std::vector<std::string> dirs;
    const std::string here = program_dir();
    if (!here.empty()) {
        dirs.push_back(here + "/roms");                  // the build tree
        dirs.push_back(here + "/../share/mo6box/roms");  // installed under a prefix
    }
    dirs.push_back(std::string(MO6_DATA_DIR) + "/roms");
    return dirs;
}

std::string demo_media_dir()
{
    const std::string here = program_dir();
    std::vector<std::string> dirs;
    if (!here.empty()) {
        dirs.push_back(here + "/media");                  // the build tree
        dirs.push_back(here + "/../share/mo6box/media");  // installed under a prefix
    }
    dirs.push_back(std::string(MO6_DATA_DIR) + "/media");
    for (const std::string& d : dirs) {
        struct stat st {};
        if (stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return d;
    }
    return "";
}

std::vector<RomDirectory> rom_directories()
{
    if (!options.rom_dir.empty())
        return {{options.rom_dir, options.rom_dir_from.c_str()}};
    std::vector<RomDirectory> dirs;
    dirs.push_back({".", "the current directory"});
    const std::string user = user_rom_dir();
    if (!user.empty())
        dirs.push_back({user, "your ROM directory"});
    for (const std::string& f : firmware_dirs()) {
        bool seen = false;
        for (const RomDirectory& d : dirs)
            seen |= same_directory(d.path, f);
        if (!seen)
            dirs.push_back({f, "the free firmware"});
    }
    return dirs;
}

long rom_image_size(const std::string& dir, const RomImageFile& image)
{
    struct stat st {};
    if (stat(join(dir, image.name).c_str(), &st) != 0)
        return rom_image_missing;
    if (!S_ISREG(st.st_mode))
        return rom_image_not_regular;
    return static_cast<long>(st.st_size);
}

static bool holds_all(const std::string& dir)
{
    for (const RomImageFile& image : rom_image_files)
        if (rom_image_size(dir, image) < 0 || access(join(dir, image.name).c_str(), R_OK) != 0)
            return false;
    return true;
}

RomChoice choose_rom_dir()
{
    const std::vector<RomDirectory> dirs = rom_directories();
    for (const RomDirectory& d : dirs)
        if (holds_all(d.path))
            return {d.path, true};
    return {dirs.front().path, false};
}

static bool is_directory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static std::string shown(const std::string& dir)
{
    char resolved[PATH_MAX];
    return realpath(dir.c_str(), resolved) ? resolved : dir;
}

void explain_missing_rom_images(std::FILE* out)
{
    const std::vector<RomDirectory> dirs = rom_directories();
    std::fprintf(out, "mo6box: ROM images missing or of the wrong size, in each directory searched:\n");
    std::string free_firmware;
    for (const RomDirectory& d : dirs) {
        std::fprintf(out, "  %s (%s)", shown(d.path).c_str(), d.role);
        if (!is_directory(d.path)) {
            std::fprintf(out, ": no such directory\n");
            continue;
        }
        std::fprintf(out, ":\n");
        for (const RomImageFile& image : rom_image_files) {
            const long size = rom_image_size(d.path, image);
            if (size == rom_image_missing)
                std::fprintf(out, "    %-13s missing (%u bytes expected)\n", image.name, image.bytes);
            else if (size == rom_image_not_regular)
                std::fprintf(out, "    %-13s not a regular file (%u bytes expected)\n", image.name, image.bytes);
            else if (access(join(d.path, image.name).c_str(), R_OK) != 0)
                std::fprintf(out, "    %-13s cannot be read\n", image.name);
            else if (size != static_cast<long>(image.bytes))
                std::fprintf(out, "    %-13s %ld bytes (%u expected)\n", image.name, size, image.bytes);
        }
    }
    for (const std::string& f : firmware_dirs())
        if (free_firmware.empty() && holds_all(f))
            free_firmware = shown(f);
    std::fprintf(out,
                 "The six images: b128.bin and extramon.bin of 16384 bytes, b01.bin and prefs.bin of 12288,\n"
                 "mon_0.bin and mon_1.bin of 4096.\n");
    if (!free_firmware.empty())
        std::fprintf(out, "To run on the free firmware that comes with mo6box: mo6box --rom-dir %s\n",
                     free_firmware.c_str());
    else
        std::fprintf(out,
                     "To run on the free firmware that comes with mo6box, build it (make build puts it in\n"
                     "build/roms) or install it (make install), then start mo6box without --rom-dir.\n");
}
