#pragma once
// What memory the next instruction will touch, worked out from its bytes and
// the registers before it runs, without running it: the debugger's
// watchpoints see reads and stores this way, so the machine's own read and
// store paths carry no check at all. Stack traffic of calls, returns, pushes,
// pulls and software interrupts counts too; the frame interrupt's stacking
// does not (it comes between instructions).
#include <array>
#include <cstdint>

struct MemoryAccess {
    std::uint16_t address;  // first byte; a run wraps at 0xFFFF
    std::uint8_t length;    // bytes
    bool store;             // false: a read
    // A store instruction's register (A B D X Y U S), 0 for other stores:
    // what a store into the I/O page wrote, which no cell keeps.
    char source = 0;
};

struct InstructionAccesses {
    std::array<MemoryAccess, 4> list;
    int count = 0;
};

// The accesses of the instruction at PC. Bytes are peeked from their cells:
// looking ahead never moves the gate array's palette pointer.
InstructionAccesses instruction_accesses();

// The byte a store put at address: from its register when it names one,
// else from the cell.
std::uint8_t stored_byte(const MemoryAccess& access, std::uint16_t address);
