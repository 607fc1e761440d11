#pragma once
// Helpers of the processor tests: run a few instructions placed in RAM and
// read CC the way the machine's readers do, through pack_cc.
#include <cstdint>
#include <vector>

#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "machine_support.h"

// Places `code` at `at` (RAM outside the screen pages by default), runs
// `steps` instructions from there and returns the cycles they took.
inline std::uint32_t run_code(const std::vector<std::uint8_t>& code, int steps = 1, std::uint32_t at = 0x3000)
{
    poke(at, code);
    cpu_state.PC = at;
    frame_cycles = 0;
    for (int i = 0; i < steps; ++i)
        execute_instruction();
    return frame_cycles;
}

inline std::uint32_t packed_cc()
{
    pack_cc();
    return cpu_state.CC;
}
