#pragma once
// The 6809 disassembler of the debugger: a mnemonic table built once at
// start-up, and a line printer working at disasm_cursor.
#include <cstdint>

extern std::uint16_t disasm_cursor;

void build_mnemonic_table();
