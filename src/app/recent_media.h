#pragma once
// The tapes and cartridges chosen lately, newest first, kept in the settings
// file's [recent] section from one run to the next and offered at the top of
// their chooser. Paths are kept absolute, so that a run started in another
// directory still finds them.
#include <cstddef>
#include <string>
#include <vector>

constexpr std::size_t recent_limit = 8;  // of each kind

enum class MediumKind : unsigned char { Tape, Cartridge };

struct RecentMedia {
    std::vector<std::string> tapes;
    std::vector<std::string> cartridges;
};
extern RecentMedia recent_media;

std::vector<std::string>& recent_of(MediumKind kind);

// Puts path first in its list, once: an older entry of the same file goes,
// and the list keeps its newest recent_limit. A path that names no existing
// file is not kept. Then the settings file is rewritten (window runs only).
void remember_recent(MediumKind kind, const char* path);

// The settings file's view of an entry: a line of the section takes one more
// path at the end of its list (as the file lists them, newest first); false
// for a name that is neither tape nor cartridge.
bool take_recent_line(const std::string& name, const std::string& value);

// The entries of a list that still name a file, the others dropped: a medium
// deleted or moved away is not offered, and goes from the file when it is
// next written.
std::vector<std::string> existing_recent(MediumKind kind);

// A path as a value of the settings file, and back: '%', control bytes and
// the comment characters '#' and ';' as %XX, and a blank at either end, so
// that the reader gives back exactly the path written. A hand-written path
// without '%' reads as it is.
std::string recent_value(const std::string& path);
std::string recent_path(const std::string& value);

// The lines of the [recent] section, header included.
std::string recent_section_text();
