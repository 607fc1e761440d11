#include "cpu/instructions.h"

#include "cpu/cpu_state.h"

// The instruction set is installed here.
void install_instructions() {}
void build_indexed_table() { indexed_table.fill(undefined_op); }
