// The frame loop's ways of running: the plain loop, which looks at nothing
// per instruction but the cycle count.
#include "cpu/run_loop.h"

void cpu_burst(std::uint32_t target)
{
    if (frame_state.stop_flag || frame_cycles >= target)
        return;
    run_loop<Run::Burst>(target, 0, nullptr);
}

// CWAI and SYNC end the loop, so the rest of the frame goes on past them.
void cpu_run_through(std::uint32_t target)
{
    while (frame_cycles < target)
        run_loop<Run::Burst>(target, 0, nullptr);
}
