#pragma once
// The Motorola 6809 as the MO6 uses it: registers, lazily packed condition
// codes, the three opcode dispatch tables and the IRQ entry. Only IRQ is
// wired on this machine (the gate array's frame interrupt); FIRQ, NMI, SYNC,
// SWI2 and SWI3 are not.
//
// Condition codes live in flag holders that handlers write with raw, unmasked
// results; CC is assembled by pack_cc only when something reads it, and every
// writer of CC goes through unpack_cc. pack_cc/unpack_cc are the only places
// that know the CC bit layout.
#include <array>
#include <cstdint>

struct CpuState {
    std::uint32_t PC, A, B, X, Y, U, S, DP, CC;
    std::uint32_t zc_value;       // C is bit 8; Z when bits 0..7 are 0
    std::uint32_t n_value;        // N is bit 7
    std::uint32_t v_operand, v_accumulator, v_result;
    std::uint32_t h_left, h_right;
    std::uint32_t efi_bits;       // CC & 0xD0
    std::uint32_t effective_address;
};

extern CpuState cpu_state;

// Cycles elapsed in the current frame; every handler adds its count here.
extern std::uint32_t frame_cycles;

using Handler = void (*)();
extern std::array<Handler, 256> opcode_table;
extern std::array<Handler, 256> page2_table;
extern std::array<Handler, 256> page3_table;
extern std::array<Handler, 256> indexed_table;

// TFR/EXG register codes: a pointer to the register, or nullptr for codes
// 0 (D) and the empty codes (which act as CC).
extern std::array<std::uint32_t*, 16> register_code_table;

void pack_cc();
void unpack_cc(std::uint32_t v);
void irq_entry();
void cpu_reset();
void reload_reset_vector();
void build_dispatch_tables();
void undefined_op();

// Condition code bits.
constexpr std::uint32_t CC_E = 0x80, CC_F = 0x40, CC_H = 0x20, CC_I = 0x10;
constexpr std::uint32_t CC_N = 0x08, CC_Z = 0x04, CC_V = 0x02, CC_C = 0x01;
