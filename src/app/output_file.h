#pragma once
// Every file the program or mo6asm writes goes through here, so that a
// failed write never costs the user the file they had. A regular file (new,
// or one already there) is written under a temporary name in its own
// directory, flushed to the disk and renamed over the old one only once
// whole; on any failure the temporary file goes and the old file stays as it
// was. A pipe or a device (/dev/stdout, a FIFO) is written directly: there
// is nothing to replace.
//
// A symbolic link at the path is followed and the file it names replaced, so
// a file kept in a dotfiles folder stays a link. A link that another user
// planted in a sticky world-writable directory such as /tmp is refused, as
// the kernel's protected_symlinks rule refuses it: renaming onto the link's
// target would otherwise bypass that rule. New files get the user's umask;
// a replaced one keeps its mode.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

// errno value for a link refused by that rule: it has no strerror text of
// its own, output_error_text gives it one.
constexpr int foreign_link = -2;

struct OutputFile {
    std::FILE* stream = nullptr; // where the bytes go while it is open
    std::string path;            // as the user named it, for messages
    std::string target;          // the file replaced: path with its links followed
    std::string temporary;       // the file being written; "" when written directly
};

// Opens path for writing (text, or binary with binary set: the same on this
// host). False with errno set when it cannot be: a directory (EISDIR), a
// refused link (foreign_link), or any reason of open(2).
bool open_output(OutputFile& out, const std::string& path);

// Flushes, syncs and closes the stream, then renames the temporary file over
// the target. False with errno set on any failure, the temporary file gone
// and the old file as it was.
bool finish_output(OutputFile& out);

// Closes and removes the temporary file: the old file stays.
void abandon_output(OutputFile& out);

// open_output, the bytes, finish_output: false with errno set.
bool write_output_file(const std::string& path, std::string_view bytes);

// For a log or a stream written as the run goes (the I/O log, --wav): the
// file the links of path lead to (with the same rule) opened for writing
// directly, created with the user's umask or emptied. nullptr with errno set.
std::FILE* open_output_directly(const std::string& path);

// path with the links of its last component followed under that rule: false
// with errno set (foreign_link, ELOOP, ...) when one is refused.
bool output_target(const std::string& path, std::string& target);

// The reason for errno value error, as a message shows it (foreign_link
// included).
const char* output_error_text(int error);

// The file a path names once its links are followed, by device and inode;
// false when it does not exist. Outputs compare with inputs through this.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};
bool file_identity(const std::string& path, FileIdentity& identity);
