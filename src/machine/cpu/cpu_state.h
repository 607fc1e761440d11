#pragma once
// The Motorola 6809 as the MO6 uses it: registers, lazily packed condition
// codes, the IRQ entry and reset. Only IRQ is wired on this machine (the
// gate array's frame interrupt); FIRQ and NMI are not.
//
// Condition codes live in flag holders that handlers write with raw, unmasked
// results; CC is assembled by pack_cc only when something reads it, and every
// writer of CC goes through unpack_cc. While the processor runs, its loop
// holds all of this in a record of its own (cpu/core.h) and writes it back
// here when it stops.
#include <array>
#include <cstdint>

struct CpuState {
    std::uint32_t PC, A, B, X, Y, U, S, DP, CC;
    std::uint32_t zc_value;       // C is bit 8; Z when bits 0..7 are 0
    std::uint32_t n_value;        // N is bit 7
    std::uint32_t v_value;        // V is bit 7
    std::uint32_t h_value;        // H is bit 4
    std::uint32_t efi_bits;       // CC & 0xD0
};

extern CpuState cpu_state;

// Cycles elapsed in the current frame; every instruction adds its count here.
extern std::uint32_t frame_cycles;
// frame_cycles as the instruction now running began: the raster finds from
// it the slice of the line that a store or a mode change falls in.
extern std::uint32_t instruction_start_cycles;

using Handler = void (*)();

void pack_cc();
void unpack_cc(std::uint32_t v);
void irq_entry();
void cpu_reset();
void reload_reset_vector();
// Start-up: clears the flag holders and installs the emulator's traps.
void build_dispatch_tables();

// Condition code bits.
constexpr std::uint32_t CC_E = 0x80, CC_F = 0x40, CC_H = 0x20, CC_I = 0x10;
constexpr std::uint32_t CC_N = 0x08, CC_Z = 0x04, CC_V = 0x02, CC_C = 0x01;
