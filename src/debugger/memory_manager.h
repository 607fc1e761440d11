#pragma once
// The memory manager, the debugger console's m command: a map of the 64 KB
// address space cut into the regions of the sibling TO8 machine, four bank
// fields that put a chosen ROM or RAM bank behind a region while the screen
// is open, a disassembly window with a memory dump that follows it, and loads
// and saves of raw memory portions straight through the cells.
void memory_manager();
// One more line in the disassembly window and, when the listing left an
// 8-byte row, that row in the dump window.
void scroll_windows();
