// The debugger's ways of running: up to a stop at an address, and one
// instruction at a time.
#include "cpu/run_loop.h"

std::uint32_t cpu_run_until(std::uint32_t target, std::uint32_t count, const StopMap& stops)
{
    return count == 0 ? 0 : run_loop<Run::Until>(target, count, &stops);
}

void execute_instruction()
{
    static constexpr StopMap none{};
    run_loop<Run::Until>(0, 1, &none);
}
