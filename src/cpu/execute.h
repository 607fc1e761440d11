#pragma once
// Fetch and dispatch of one instruction, shared by the frame loop's bursts
// and the debugger's stepping. Callers own time limits and stop_flag.
#include "cpu/cpu_state.h"
#include "memory/pages.h"

inline void execute_instruction()
{
    const std::uint8_t op = read_byte(cpu_state.PC);
    cpu_state.current_opcode = op;
    cpu_state.PC = (cpu_state.PC + 1) & 0xFFFF;
    opcode_table[op]();
}
