#pragma once
// What the tape and cartridge chooser lists for the text typed in it: the
// recent media of its kind first, then the folder the text names (up to its
// last '/'), its parent, its subfolders and its files of the medium's
// extension, the names starting with what follows the last '/'. Folders
// come before files, each in name order; hidden names are left out.
#include <cstdint>
#include <string>
#include <vector>

struct FileEntry {
    enum class Kind : std::uint8_t { Recent, Parent, Folder, File } kind;
    std::string label;  // as the list shows it, in Latin-1
    std::string path;   // what choosing it puts in the text
};

struct FileList {
    std::string folder;  // as typed, with its '/', or "" for the current directory
    std::string prefix;  // the start of the names listed
    std::vector<FileEntry> entries;
};

// extension: without its dot, matched in any case ("K7" lists game.k7).
// recent: absolute paths, newest first, shown only while no name is typed.
FileList list_for_text(const std::string& text, const char* extension, const std::vector<std::string>& recent);

// The text a chooser starts with: the folder of start (a file chosen
// before), or start itself when it names a folder, with its '/'.
std::string chooser_start_text(const std::string& start);

// Where moving into entry's folder puts the text: the folder with its '/',
// ".." folded away where the text allows ("a/b/" up to "a/").
std::string entered_folder(const std::string& folder, const FileEntry& entry);

bool is_folder(const std::string& path);
