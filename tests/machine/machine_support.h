#pragma once
// A fresh machine for the tests that build against src/machine alone: no
// host, no files, the machine's own hooks left unset.
#include <cstdint>
#include <vector>

// Banks at their power-on values, tables built, processor, keyboard, frame
// and the frame's position zeroed, no debugger hook.
void fresh_machine();

// Writes bytes at an emulated address straight into the cells.
void poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
