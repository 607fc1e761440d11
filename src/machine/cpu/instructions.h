#pragma once
// Installation of the instruction handlers into the dispatch tables, called
// by build_dispatch_tables after every entry was set to undefined_op. Each
// family of instructions installs its own opcodes.
void install_instructions();
// Fills indexed_table; runs after build_dispatch_tables.
void build_indexed_table();

void install_data_8bit();    // accumulator-memory and read-modify-write
void install_data_16bit();   // 16-bit loads, stores, arithmetic; LEA, MUL, SEX, ABX, DAA
void install_control();      // branches, jumps, subroutine calls and returns
void install_system();       // stack, transfers, CC, CWAI, SWI, RTI, NOP, traps
