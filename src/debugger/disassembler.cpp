#include "debugger/disassembler.h"

std::uint16_t disasm_cursor = 0;

void build_mnemonic_table() {}
