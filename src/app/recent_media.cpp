#include "app/recent_media.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/host.h"
#include "app/settings.h"
#include "app/text.h"

RecentMedia recent_media;

std::vector<std::string>& recent_of(MediumKind kind)
{
    return kind == MediumKind::Tape ? recent_media.tapes : recent_media.cartridges;
}

static bool regular_file(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void remember_recent(MediumKind kind, const char* path)
{
    char* real = realpath(path, nullptr);
    if (!real)
        return;
    const std::string absolute = real;
    std::free(real);
    if (!regular_file(absolute))
        return;
    std::vector<std::string>& list = recent_of(kind);
    list.erase(std::remove(list.begin(), list.end(), absolute), list.end());
    list.insert(list.begin(), absolute);
    if (list.size() > recent_limit)
        list.resize(recent_limit);
    // A headless run is a script's or a test's: the user's file stays as it is.
    if (!host.headless)
        remember_recent_media();
}

bool take_recent_line(const std::string& name, const std::string& value)
{
    MediumKind kind;
    if (name == "tape")
        kind = MediumKind::Tape;
    else if (name == "cartridge")
        kind = MediumKind::Cartridge;
    else
        return false;
    std::vector<std::string>& list = recent_of(kind);
    const std::string path = recent_path(value);
    if (!path.empty() && list.size() < recent_limit && std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
    return true;
}

std::vector<std::string> existing_recent(MediumKind kind)
{
    std::vector<std::string> kept;
    for (const std::string& path : recent_of(kind))
        if (regular_file(path))
            kept.push_back(path);
    return kept;
}

std::string recent_value(const std::string& path)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        const bool edge_blank = (byte == ' ' || byte == '\t') && (i == 0 || i + 1 == path.size());
        if (byte < 0x20 || byte == 0x7F || byte == '%' || byte == '#' || byte == ';' || edge_blank) {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += path[i];
        }
    }
    return out;
}

std::string recent_path(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && hex_digit(value[i + 1]) >= 0 && hex_digit(value[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(value[i + 1]) * 16 + hex_digit(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string recent_section_text()
{
    std::string t = "[recent]\n# the tapes and cartridges chosen lately, newest first (kept by the program)\n";
    for (const std::string& path : existing_recent(MediumKind::Tape))
        t += "tape = " + recent_value(path) + "\n";
    for (const std::string& path : existing_recent(MediumKind::Cartridge))
        t += "cartridge = " + recent_value(path) + "\n";
    return t;
}
