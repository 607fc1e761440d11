#include "app/session.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "app/files.h"
#include "app/options.h"
#include "app/output_file.h"
#include "devices/io_registers.h"
#include "frame/frame.h"
#include "memory/pages.h"
#include "app/host.h"
#include "app/io_log.h"

long frames_run = 0;

static std::vector<void (*)()> exit_steps;  // under `finishing`
static std::atomic<bool> output_failed{false};
static std::atomic<int> stop_signal_number{0};
// The exit steps run once, whichever thread ends the program: a second
// thread waits until they are done, and the thread running them that comes
// back here (a library call on its way out found the display gone) goes on.
static std::mutex finishing;
static bool outputs_finished = false;
static std::atomic<std::thread::id> finishing_thread{};

// A display lost while the start-up adds steps has the library's thread
// running them: the list only changes under the lock they run under.
void add_exit_step(void (*step)())
{
    const std::lock_guard<std::mutex> lock(finishing);
    exit_steps.push_back(step);
}

static void cannot_write(const std::string& path, int error)
{
    std::fprintf(stderr, "mo6box: cannot write %s\n", file_error(path, error).c_str());
    report_output_failure();
}

void write_ram_dump(const std::string& path)
{
    std::string bytes;
    bytes.reserve(std::size(memory.ram_bank) * bank_cells);
    for (cell* bank : memory.ram_bank)
        for (std::uint32_t i = 0; i < bank_cells; ++i)
            bytes += static_cast<char>(bank[i] & 0xFF);
    if (!write_output_file(path, bytes))
        cannot_write(path, errno);
}

void report_output_failure() { output_failed = true; }
bool output_failure_reported() { return output_failed; }

void check_outputs_at_start()
{
    for (const std::string* path :
         {&options.screenshot, &options.dump_ram, &options.console_log, &options.save_state})
        if (!path->empty() && !can_write_file(path->c_str())) {
            std::fprintf(stderr, "mo6box: cannot write %s\n", file_error(*path, errno).c_str());
            host.close();
            std::exit(output_failure_status);
        }
}

// The steps that need no display: every file the flags asked for.
static int finish_outputs(int status)
{
    if (finishing_thread.load() != std::this_thread::get_id()) {
        const std::lock_guard<std::mutex> lock(finishing);
        if (!outputs_finished) {
            finishing_thread = std::this_thread::get_id();
            stop_clock();
            for (void (*step)() : exit_steps)
                step();
            if (!options.dump_ram.empty())
                write_ram_dump(options.dump_ram);
            outputs_finished = true;
        }
    }
    if (std::fflush(stdout) != 0 && errno != EBADF) {
        std::fprintf(stderr, "mo6box: cannot write the standard output: %s\n", std::strerror(errno));
        output_failed = true;
    }
    return status == 0 && output_failed ? output_failure_status : status;
}

void end_program(int status)
{
    status = finish_outputs(status);
    host.close();
    std::exit(status);
}

void end_program_without_display(int status)
{
    status = finish_outputs(status);
    std::fflush(stderr);
    _exit(status);
}

static void on_stop_signal(int number) { stop_signal_number.store(number); }

void catch_stop_signals()
{
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in a system call comes back to look at the flag.
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
    // A pipe whose reader went away shows as EPIPE at the write, reported
    // like any other failed write, instead of ending the program unsaid.
    signal(SIGPIPE, SIG_IGN);
}

int stop_signal() { return stop_signal_number.load(std::memory_order_relaxed); }

static void (*frame_end_service)() = nullptr;
void set_frame_end_service(void (*service)()) { frame_end_service = service; }

void frame_finished()
{
    ++frames_run;
    if (frame_end_service)
        frame_end_service();
    flush_spy_log();
    if (options.exit_on && (cell_at(options.exit_address) & 0xFF) == options.exit_value)
        end_program(0);
    if (options.frames >= 0 && frames_run >= options.frames)
        end_program(options.exit_on ? exit_on_timeout_status : 0);
}

void end_if_stopped()
{
    if (const int number = stop_signal())
        end_program(128 + number);
    // A headless run exists for its outputs: once one fails, going on would
    // only spend time on a result that cannot be kept.
    if (output_failed && host.headless)
        end_program(output_failure_status);
}
