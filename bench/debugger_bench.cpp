// debugger_bench WORKLOAD: the debugger's u/b run (run_until_past, which
// polls the host for Escape every 4096 instructions and looks for its stop
// before each instruction) against the frame loop's plain bursts, on the
// same workload as cpu_bench. Prints the two emulated clock rates and their
// ratio, so the cost of the poll and the stop shows as their gap.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "frame/frame.h"
#include "app/startup.h"
#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "debugger/console.h"
#include "memory/pages.h"
#include "app/host.h"
#include "workload.h"

namespace {

constexpr std::uint32_t never_reached = 0xE000;  // the workload stays below 0x1100
constexpr std::uint64_t polls_per_run = 25'000;  // 102.4 million instructions
constexpr int runs = 5;

std::uint64_t polls = 0;
bool escape_after_polls()
{
    return ++polls >= polls_per_run;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The debugger's run until the scripted Escape; emulated MHz.
double debugger_run()
{
    polls = 0;
    frame_cycles = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool stopped_by_condition = run_until_past(never_reached);
    const double s = seconds_since(start);
    if (stopped_by_condition)
        std::fprintf(stderr, "debugger_bench: the workload reached %04X\n", never_reached);
    return frame_cycles / s / 1e6;
}

// The frame loop's bursts over as many cycles.
double frame_bursts(std::uint64_t cycles_wanted)
{
    std::uint64_t cycles = 0;
    const auto start = std::chrono::steady_clock::now();
    while (cycles < cycles_wanted) {
        frame_cycles = 0;
        cpu_burst(cycles_per_frame);
        cycles += frame_cycles;
    }
    return cycles / seconds_since(start) / 1e6;
}

// The best run is the one the machine's other work disturbed least.
double best(const std::array<double, runs>& v)
{
    return *std::max_element(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv)
{
    if (!load_workload(argc > 1 ? argv[1] : "bench/workload.bin", "debugger_bench"))
        return 1;
    host.console_escape_pressed = escape_after_polls;

    std::array<double, runs> run_mhz, burst_mhz;
    for (int i = 0; i < runs; ++i) {
        run_mhz[i] = debugger_run();
        burst_mhz[i] = frame_bursts(frame_cycles);
    }
    std::printf("debugger: u/b run %.0f emulated MHz, frame bursts %.0f MHz, the run %.2f of the bursts"
                " (best of %d runs each; Escape polled every 4096 instructions)\n",
                best(run_mhz), best(burst_mhz), best(run_mhz) / best(burst_mhz), runs);
    return 0;
}
