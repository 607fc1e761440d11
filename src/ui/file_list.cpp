#include "ui/file_list.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

bool is_folder(const std::string& path)
{
    struct stat st {};
    return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static bool has_extension(const std::string& name, const char* extension)
{
    const std::size_t dot = name.find_last_of('.');
    return dot != std::string::npos && dot > 0 && strcasecmp(name.c_str() + dot + 1, extension) == 0;
}

static bool starts_with(const std::string& name, const std::string& prefix)
{
    return name.size() >= prefix.size() && strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// A name as the list shows it: the dialogs draw Latin-1 text, and names on
// disk are UTF-8, so the letters of Latin-1 are turned into it and any
// other character, or a byte that is no UTF-8, shows as '?'. The path
// chosen keeps the name's own bytes.
static std::string shown_name(const std::string& name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
            continue;
        }
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        unsigned code = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        bool whole = length > 1 && i + length <= name.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            whole = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        if (!whole) {
            out += '?';
            continue;
        }
        out += code >= 0xA0 && code <= 0xFF ? static_cast<char>(code) : '?';
        i += length - 1;
    }
    return out;
}

// "/home/u/k7/game.k7" as "* game.k7 (k7/)": the list is narrow, and the
// folder's own name is what tells two recent tapes of one name apart.
static std::string recent_label(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash + 1);
    std::string folder = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
    if (folder != "/")
        folder = folder.substr(folder.find_last_of('/') + 1) + "/";
    return "* " + shown_name(name) + " (" + shown_name(folder) + ")";
}

FileList list_for_text(const std::string& text, const char* extension, const std::vector<std::string>& recent)
{
    FileList list;
    const std::size_t slash = text.find_last_of('/');
    list.folder = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    list.prefix = slash == std::string::npos ? text : text.substr(slash + 1);
    if (list.prefix.empty())
        for (const std::string& path : recent)
            list.entries.push_back({FileEntry::Kind::Recent, recent_label(path), path});
    if (list.prefix.empty() && list.folder != "/")
        list.entries.push_back({FileEntry::Kind::Parent, "../", list.folder + ".."});

    std::vector<FileEntry> folders, files;
    if (DIR* dir = opendir(list.folder.empty() ? "." : list.folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.empty() || name[0] == '.' || !starts_with(name, list.prefix))
                continue;
            const std::string path = list.folder + name;
            if (is_folder(path))
                folders.push_back({FileEntry::Kind::Folder, shown_name(name) + "/", path});
            else if (has_extension(name, extension))
                files.push_back({FileEntry::Kind::File, shown_name(name), path});
        }
        closedir(dir);
    }
    const auto by_name = [](const FileEntry& a, const FileEntry& b) { return a.label < b.label; };
    std::sort(folders.begin(), folders.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    list.entries.insert(list.entries.end(), folders.begin(), folders.end());
    list.entries.insert(list.entries.end(), files.begin(), files.end());
    return list;
}

std::string chooser_start_text(const std::string& start)
{
    if (start.empty() || start == ".")
        return "./";
    if (is_folder(start))
        return start.back() == '/' ? start : start + "/";
    const std::size_t slash = start.find_last_of('/');
    return slash == std::string::npos ? "./" : start.substr(0, slash + 1);
}

std::string entered_folder(const std::string& folder, const FileEntry& entry)
{
    if (entry.kind != FileEntry::Kind::Parent)
        return entry.path + "/";
    // "a/b/" goes up to "a/" and "/a/" to "/"; a folder that is itself a
    // climb ("", "./", "../") climbs one more.
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    const std::size_t slash = f.find_last_of('/');
    const std::string last = slash == std::string::npos ? f : f.substr(slash + 1);
    if (f.empty() || last == "." || last == "..")
        return (folder.empty() || folder == "./" ? "" : folder) + "../";
    return slash == std::string::npos ? "./" : f.substr(0, slash + 1);
}
