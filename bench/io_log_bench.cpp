// io_log_bench: a program that stores in a loop to an address of the I/O page
// that nothing answers, so every store is a line of Spy.txt, against the same
// loop storing to RAM. The machine runs headless with pacing off in a
// directory of its own, which is removed afterwards. Prints one line.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "frame/frame.h"
#include "app/startup.h"
#include "devices/io_registers.h"
#include "memory/pages.h"
#include "app/host.h"
#include "app/frame_loop.h"
#include "app/io_log.h"

namespace {

// Some 50 KB of log a frame: 400 frames stay well below the log's limit.
constexpr int frames_per_run = 400;
constexpr int runs = 5;

// LDA #$12; STA addr; BRA back to the STA, at 0xF000.
void load_store_loop(std::uint8_t high, std::uint8_t low)
{
    const std::array<std::uint8_t, 7> loop = {0x86, 0x12, 0xB7, high, low, 0x20, 0xFB};
    for (std::size_t i = 0; i < loop.size(); ++i)
        memory.monitor_bank[0][i] = loop[i];
    memory.monitor_bank[0][0xFFE] = 0xF0;
    memory.monitor_bank[0][0xFFF] = 0x00;
}

// Frames a second, the median of the runs; each run starts a fresh log.
double frames_per_second(std::uint8_t high, std::uint8_t low)
{
    std::array<double, runs> fps;
    for (double& f : fps) {
        load_store_loop(high, low);
        frame_loop_start();
        close_spy_log();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames_per_run; ++i) {
            run_frame();
            flush_spy_log();  // as at every frame end of a run
        }
        close_spy_log();
        f = frames_per_run / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::sort(fps.begin(), fps.end());
    return fps[runs / 2];
}

}  // namespace

int main()
{
    char dir[] = "/tmp/io_log_bench.XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        std::perror("io_log_bench: scratch directory");
        return 1;
    }
    use_null_host();
    allocate_banks(false);
    build_tables();
    const double logged = frames_per_second(0xA0, 0x00);
    const std::uintmax_t log_size = std::filesystem::file_size("Spy.txt");
    const double ram = frames_per_second(0x20, 0x00);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (log_size < 1000u * frames_per_run) {
        std::fprintf(stderr, "io_log_bench: FAILED: the log holds %ju bytes after %d frames\n", log_size,
                     frames_per_run);
        return 1;
    }
    std::printf("I/O log flood: %.0f frames/s storing to an unanswered I/O address (%.1f MB of log a second), "
                "%.0f storing to RAM: %.1f times slower\n",
                logged, logged * static_cast<double>(log_size) / frames_per_run / 1e6, ram, ram / logged);
    return 0;
}
