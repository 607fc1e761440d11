#pragma once
// Files named from outside the program (flags, choosers, the debugger's
// prompts). Readers take regular files only: a FIFO, a terminal or a device
// such as /dev/zero would hang a load or feed it without end. Messages about
// a file name it and give the reason in the words of strerror, plus one of
// our own for a name that is not a regular file.
#include <cstdio>
#include <string>

// errno value set by open_regular_file for a FIFO, socket or device: it has
// no strerror text of its own, file_error_text gives it one.
constexpr int not_regular_file = -1;

// Opens path for reading ("r" or "rb") without blocking on a FIFO, then
// refuses anything but a regular file: nullptr with errno set (ENOENT,
// EACCES, EISDIR, not_regular_file, ...).
std::FILE* open_regular_file(const char* path, const char* mode);

// The reason for errno value error, as a message shows it.
const char* file_error_text(int error);

// "PATH: reason" for the errno value error.
std::string file_error(const std::string& path, int error);

// An output named by a flag is tried at start, so a run does not compute for
// minutes before finding that its result cannot be written: true when path
// can be opened for writing (it is created if it did not exist and left as
// it was otherwise). errno tells why not.
bool can_write_file(const char* path);

// The user's directory below the XDG base directory named by variable
// ("XDG_CONFIG_HOME"), else below HOME + home_default ("/.config"), with
// "/mo6box" + below appended; "" when neither is set to an absolute path
// (XDG base directories are absolute: a relative value is ignored).
std::string user_directory(const char* variable, const char* home_default, const char* below);
