#include "app/io_log.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/output_file.h"
#include "app/session.h"
#include "cpu/cpu_state.h"

// The log of unhandled stores. A program that stores in a loop to an address
// nothing answers writes a line every few cycles: the lines gather in a
// buffer that goes to the file when full, at every frame end and at exit, and
// the file stops at spy_size_limit with a last line that says so.
struct SpyLog {
    std::FILE* file = nullptr;
    std::array<char, 1 << 16> buffer{};
    std::size_t used = 0;
    std::uint64_t written = 0;  // bytes given to the file since it was created
    bool stopped = false;       // cut at the limit, or a write failed
};
static SpyLog spy{};

constexpr char spy_cut_line[] = "Spy.txt cut at 64 MB: later stores are not logged\n";

static void spy_write_failed(int error)
{
    std::fprintf(stderr, "mo6box: cannot write Spy.txt: %s\n", std::strerror(error));
    report_output_failure();
    std::fclose(spy.file);
    spy.file = nullptr;
    spy.stopped = true;
}

void flush_spy_log()
{
    if (!spy.file)
        return;
    if (spy.used && std::fwrite(spy.buffer.data(), 1, spy.used, spy.file) != spy.used)
        return spy_write_failed(errno);
    spy.used = 0;
    if (std::fflush(spy.file) != 0)
        spy_write_failed(errno);
}

void close_spy_log()
{
    flush_spy_log();
    if (spy.file && std::fclose(spy.file) != 0) {
        std::fprintf(stderr, "mo6box: cannot write Spy.txt: %s\n", std::strerror(errno));
        report_output_failure();
    }
    spy = SpyLog{};
}

static void append(const char* text, std::size_t length)
{
    if (spy.used + length > spy.buffer.size()) {
        flush_spy_log();
        if (!spy.file)
            return;
    }
    std::memcpy(spy.buffer.data() + spy.used, text, length);
    spy.used += length;
    spy.written += length;
}

// The log is opened on the first unhandled store; if that fails the user is
// told once and nothing more is logged: a retry at every store would cost
// more than the run itself.
void log_unhandled_store(std::uint32_t address, std::uint8_t value)
{
    if (spy.stopped)
        return;
    if (!spy.file) {
        spy.file = open_output_directly("Spy.txt");
        if (!spy.file) {
            std::fprintf(stderr, "mo6box: cannot write Spy.txt: %s; stores to unhandled addresses are not logged\n",
                         output_error_text(errno));
            spy.stopped = true;
            return;
        }
        static bool registered = false;
        if (!registered) {
            add_exit_step(flush_spy_log);
            registered = true;
        }
    }
    // "[A7E4] = 12  PC=f00a\n", the address and value in capitals, PC not.
    static constexpr char upper[] = "0123456789ABCDEF", lower[] = "0123456789abcdef";
    const std::uint32_t pc = cpu_state.PC;
    const char line[] = {'[', upper[address >> 12 & 15], upper[address >> 8 & 15], upper[address >> 4 & 15],
                         upper[address & 15], ']', ' ', '=', ' ', upper[value >> 4], upper[value & 15], ' ',
                         ' ', 'P', 'C', '=', lower[pc >> 12 & 15], lower[pc >> 8 & 15], lower[pc >> 4 & 15],
                         lower[pc & 15], '\n'};
    if (spy.written + sizeof line + sizeof spy_cut_line - 1 > spy_size_limit) {
        append(spy_cut_line, sizeof spy_cut_line - 1);
        flush_spy_log();
        spy.stopped = true;
        return;
    }
    append(line, sizeof line);
}
