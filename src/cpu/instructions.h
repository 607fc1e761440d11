#pragma once
// Installation of the instruction handlers into the dispatch tables, called
// by build_dispatch_tables after every entry was set to undefined_op.
void install_instructions();
// Fills indexed_table; runs after build_dispatch_tables.
void build_indexed_table();
