#pragma once
// Fetch and dispatch of one instruction, shared by the frame loop's bursts
// and the debugger's stepping. Callers own time limits and stop_flag.
#include "cpu/cpu_state.h"
#include "memory/pages.h"

inline void execute_instruction()
{
    const std::uint32_t pc = cpu_state.PC;
    cpu_state.PC = (pc + 1) & 0xFFFF;
    opcode_table[read_byte_at(pc)]();
}
