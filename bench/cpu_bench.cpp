// cpu_bench WORKLOAD: runs the 6809 alone on bench/workload.bin (loaded at
// 0x1000, entered there) in frame-sized bursts, as the frame loop does, and
// prints the emulated clock rate. Before timing it checks that one pass of
// the workload's outer loop costs what its listing says, so a figure is never
// printed for a processor that does the wrong work.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "frame/frame.h"
#include "app/startup.h"
#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "memory/pages.h"
#include "app/host.h"
#include "interpreter_floor.h"
#include "workload.h"

namespace {

constexpr std::uint32_t outer_loop = 0x1015;
constexpr std::uint32_t pass_cycles = 7623;
constexpr std::uint32_t pass_instructions = 1641;
constexpr std::uint64_t cycles_per_run = 2'000'000'000;
constexpr int runs = 5;

// Runs until PC reaches `address`; false when it does not within `limit`.
bool run_to(std::uint32_t address, std::uint32_t limit, std::uint32_t& instructions)
{
    instructions = 0;
    do {
        execute_instruction();
        ++instructions;
    } while (cpu_state.PC != address && instructions < limit);
    return cpu_state.PC == address;
}

struct Run {
    double mhz, ns_per_instruction;
};

Run timed_run()
{
    std::uint64_t cycles = 0;
    const auto start = std::chrono::steady_clock::now();
    while (cycles < cycles_per_run) {
        frame_cycles = 0;
        cpu_burst(cycles_per_frame);
        cycles += frame_cycles;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The workload is one loop, so its instructions follow from its cycles.
    const double instructions = static_cast<double>(cycles) * pass_instructions / pass_cycles;
    return {cycles / seconds / 1e6, seconds * 1e9 / instructions};
}

// A neighbour that thrashes the caches the processor shares with it: a
// thread storing into every line of a buffer far larger than the last-level
// cache, over and over, while the processor's runs are timed again.
struct Neighbour {
    std::atomic<bool> stop{false};
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(256u << 20);
    std::thread thread{[this] {
        for (std::uint8_t round = 0; !stop.load(std::memory_order_relaxed); ++round)
            for (std::size_t i = 0; i < buffer.size(); i += 64)
                buffer[i] = round;
    }};
    ~Neighbour()
    {
        stop = true;
        thread.join();
    }
};

std::array<Run, runs> timed_runs()
{
    std::array<Run, runs> results;
    for (Run& r : results)
        r = timed_run();
    std::sort(results.begin(), results.end(), [](const Run& a, const Run& b) { return a.mhz < b.mhz; });
    return results;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!load_workload(argc > 1 ? argv[1] : "bench/workload.bin", "cpu_bench"))
        return 1;

    std::uint32_t instructions = 0;
    if (!run_to(outer_loop, 100000, instructions)) {
        std::fprintf(stderr, "cpu_bench: FAILED: the set-up never reached the outer loop at %04X\n", outer_loop);
        return 1;
    }
    frame_cycles = 0;
    const bool reached = run_to(outer_loop, 100000, instructions);
    if (!reached || frame_cycles != pass_cycles || instructions != pass_instructions) {
        std::fprintf(stderr,
                     "cpu_bench: FAILED: one pass of the outer loop took %u cycles and %u instructions"
                     " (expected %u and %u)%s\n",
                     frame_cycles, instructions, pass_cycles, pass_instructions,
                     reached ? "" : ", and did not come back to the loop");
        return 1;
    }

    const std::array<Run, runs> results = timed_runs();
    const Run& median = results[runs / 2];
    std::printf("cpu: %.0f emulated MHz, %.2f ns/instruction (%d runs, min %.0f max %.0f)\n", median.mhz,
                median.ns_per_instruction, runs, results.front().mhz, results.back().mhz);
    const double floor_ns = interpreter_floor_ns();
    if (floor_ns <= 0) {
        std::fprintf(stderr, "cpu_bench: FAILED: the interpreter floor's loop did the wrong work\n");
        return 1;
    }
    const Run& best = results.back();
    std::printf("interpreter floor: %.2f ns/opcode (16 M opcodes, 256 handlers by computed goto, best of 5)\n",
                floor_ns);
    std::printf("cpu: %.1f times the floor (best run %.2f ns/instruction; goal 7.0 or less)\n",
                best.ns_per_instruction / floor_ns, best.ns_per_instruction);
    std::array<Run, runs> crowded;
    {
        Neighbour neighbour;
        crowded = timed_runs();
    }
    std::printf("cpu beside a cache-thrashing neighbour: %.0f emulated MHz best, %.2f of the best run alone\n",
                crowded.back().mhz, crowded.back().mhz / best.mhz);
    return 0;
}
