#include "app/files.h"

#include "app/output_file.h"
#include "app/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::FILE* open_regular_file(const char* path, const char* mode)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    int error = 0;
    if (fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = not_regular_file;
    // Reads of a regular file never wait; the flag goes all the same so that
    // the stream behaves as fopen's would.
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    std::FILE* f = error ? nullptr : fdopen(fd, mode);
    if (!f) {
        if (!error)
            error = errno;
        close(fd);
        errno = error;
    }
    return f;
}

const char* file_error_text(int error)
{
    return error == not_regular_file ? "Not a regular file" : output_error_text(error);
}

std::string file_error(const std::string& path, int error)
{
    return printable_text(path) + ": " + file_error_text(error);
}

bool can_write_file(const char* path)
{
    std::string target;
    if (!output_target(path, target))
        return false;
    path = target.c_str();
    // A new file is made and taken away again, so a run killed before its
    // end leaves nothing behind; an existing one is opened as it is.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        close(fd);
        unlink(path);
        return true;
    }
    if (errno != EEXIST)
        return false;
    fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        // A FIFO with no reader yet refuses a non-blocking open; the run's
        // own open at exit waits for one as any writer would.
        return errno == ENXIO;
    close(fd);
    return true;
}

std::string user_directory(const char* variable, const char* home_default, const char* below)
{
    const char* base = std::getenv(variable);
    if (base && base[0] == '/')
        return std::string(base) + "/mo6box" + below;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + home_default + "/mo6box" + below;
    return "";
}
