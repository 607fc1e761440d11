#include "app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

std::string directory_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's protected_symlinks rule: a link in a sticky world-writable
// directory is followed only by its owner, or when it belongs to the
// directory's owner.
bool link_may_be_followed(const std::string& link, const struct stat& link_status)
{
    struct stat directory {};
    if (stat(directory_of(link).c_str(), &directory) != 0)
        return false;
    const bool sticky_and_shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
    return !sticky_and_shared || link_status.st_uid == geteuid() || link_status.st_uid == directory.st_uid;
}

// The kernel's own links to open files (/dev/stdout is one): their text is
// no path ("pipe:[1234]"), and the file they stand for is the one already
// open, so they are opened, never followed by name.
bool is_open_file_link(const std::string& path)
{
    return path.rfind("/proc/", 0) == 0 || path.rfind("/dev/fd/", 0) == 0;
}

// path with the links of its last component followed, one by one so that
// each is checked; false with errno set. direct is set for a link to a file
// already open.
bool follow_links(const std::string& path, std::string& target, bool& direct)
{
    target = path;
    direct = false;
    for (int hops = 0;; ++hops) {
        if (is_open_file_link(target)) {
            direct = true;
            return true;
        }
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(st.st_mode))
            return true;
        if (hops == 40) {
            errno = ELOOP;
            return false;
        }
        if (!link_may_be_followed(target, st)) {
            errno = foreign_link;
            return false;
        }
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(target.c_str(), to.data(), to.size());
        if (n < 0)
            return false;
        to.resize(static_cast<std::size_t>(n));
        target = !to.empty() && to[0] == '/' ? to : directory_of(target) + "/" + to;
    }
}

// A fresh name beside target: hidden, and told apart from the user's own
// files by its ending.
int create_temporary(const std::string& target, std::string& temporary)
{
    static std::minstd_rand random(static_cast<unsigned>(getpid()) ^ std::random_device{}());
    const std::string directory = directory_of(target);
    const std::string base = target.substr(target.find_last_of('/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%06x.tmp", static_cast<unsigned>(random() & 0xFFFFFF));
        temporary = directory + "/." + base.substr(0, 200) + suffix;
        // 0666 goes through the umask, as any new file's mode does.
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

bool output_target(const std::string& path, std::string& target)
{
    bool direct = false;
    return follow_links(path, target, direct);
}

// A stream over target opened with flags; nullptr with errno set.
static std::FILE* open_stream(const std::string& target, int flags)
{
    const int fd = open(target.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
    std::FILE* f = fd < 0 ? nullptr : fdopen(fd, "w");
    if (fd >= 0 && !f) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return f;
}

// The program's own descriptor N for "/proc/self/fd/N" or "/dev/fd/N"
// (what /dev/stdout leads to), else -1.
static int own_descriptor(const std::string& target)
{
    for (const char* prefix : {"/proc/self/fd/", "/dev/fd/"}) {
        const std::size_t n = std::strlen(prefix);
        if (target.compare(0, n, prefix) == 0 && target.size() > n &&
            target.find_first_not_of("0123456789", n) == std::string::npos)
            return std::atoi(target.c_str() + n);
    }
    return -1;
}

// A file the program already has open is written through that descriptor,
// after what its streams hold, and at its offset: a new opening of standard
// output sent to a file would write over the lines printed before it.
static std::FILE* open_own_descriptor(int descriptor)
{
    std::fflush(nullptr);
    const int fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    std::FILE* f = fd < 0 ? nullptr : fdopen(fd, "w");
    if (fd >= 0 && !f) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return f;
}

std::FILE* open_output_directly(const std::string& path)
{
    std::string target;
    bool direct = false;
    if (!follow_links(path, target, direct))
        return nullptr;
    if (const int descriptor = direct ? own_descriptor(target) : -1; descriptor >= 0)
        return open_own_descriptor(descriptor);
    return open_stream(target, O_CREAT | O_TRUNC);
}

bool open_output(OutputFile& out, const std::string& path)
{
    out = OutputFile{};
    out.path = path;
    bool direct = false;
    if (!follow_links(path, out.target, direct))
        return false;
    struct stat st {};
    const bool exists = stat(out.target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (const int descriptor = direct ? own_descriptor(out.target) : -1; descriptor >= 0)
        return (out.stream = open_own_descriptor(descriptor)) != nullptr;
    // A FIFO waits here for its reader, as any writer's open would.
    if (exists && (direct || !S_ISREG(st.st_mode)))
        return (out.stream = open_stream(out.target, S_ISREG(st.st_mode) ? O_TRUNC : 0)) != nullptr;
    // A file the user may not write is not replaced behind their back.
    if (exists && access(out.target.c_str(), W_OK) != 0)
        return false;
    const int fd = create_temporary(out.target, out.temporary);
    if (fd < 0) {
        out.temporary.clear();
        // A directory that takes no new file, around a file that may be
        // written: written in place, as the only way left.
        if (exists && (errno == EACCES || errno == EROFS || errno == EPERM))
            return (out.stream = open_stream(out.target, O_TRUNC)) != nullptr;
        return false;
    }
    if (exists) {
        // The replaced file's mode, and its group where the user may give
        // it: otherwise the user's own group stays, the file theirs all the
        // same.
        if (fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        }
        fchmod(fd, st.st_mode & 07777);
    }
    out.stream = fdopen(fd, "w");
    if (!out.stream) {
        const int error = errno;
        close(fd);
        unlink(out.temporary.c_str());
        out.temporary.clear();
        errno = error;
        return false;
    }
    return true;
}

bool finish_output(OutputFile& out)
{
    if (!out.stream) {
        errno = EBADF;
        return false;
    }
    int error = 0;
    if (std::fflush(out.stream) != 0)
        error = errno;
    // A rename that reaches the disk before the data would leave an empty
    // file after a crash: the data goes first. Pipes and terminals refuse
    // fsync, which is no failure of theirs.
    if (!error && !out.temporary.empty() && fsync(fileno(out.stream)) != 0)
        error = errno;
    if (std::fclose(out.stream) != 0 && !error)
        error = errno;
    out.stream = nullptr;
    if (!error && !out.temporary.empty() && std::rename(out.temporary.c_str(), out.target.c_str()) != 0)
        error = errno;
    if (error) {
        if (!out.temporary.empty())
            unlink(out.temporary.c_str());
        out.temporary.clear();
        errno = error;
        return false;
    }
    out.temporary.clear();
    return true;
}

void abandon_output(OutputFile& out)
{
    const int error = errno;
    if (out.stream)
        std::fclose(out.stream);
    out.stream = nullptr;
    if (!out.temporary.empty())
        unlink(out.temporary.c_str());
    out.temporary.clear();
    errno = error;
}

bool write_output_file(const std::string& path, std::string_view bytes)
{
    OutputFile out;
    if (!open_output(out, path))
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream) != bytes.size()) {
        if (errno == 0)
            errno = EIO;
        abandon_output(out);
        return false;
    }
    return finish_output(out);
}

const char* output_error_text(int error)
{
    if (error == foreign_link)
        return "A link owned by another user, in a shared directory: not followed";
    return std::strerror(error);
}

bool file_identity(const std::string& path, FileIdentity& identity)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    identity = {st.st_dev, st.st_ino};
    return true;
}
