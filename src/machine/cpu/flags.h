#pragma once
// Writers and readers of the flag holders. The 6809 sets its condition codes
// on almost every instruction, but programs read them rarely (a branch, a
// push of CC), so handlers store raw results and these helpers name what
// each store does to the flags. Only pack_cc/unpack_cc know the CC layout.
#include "cpu/cpu_state.h"

// Z from the low byte t, C as it was.
inline void keep_c(std::uint32_t t)
{
    cpu_state.zc_value = (cpu_state.zc_value & 0x100) | (t & 0xFF);
}

// V := 0: the overflow test compares v_accumulator with v_result.
inline void clear_v()
{
    cpu_state.v_accumulator = cpu_state.v_result;
}

// N and Z from an 8-bit value; V cleared, C kept (loads, stores, logic).
inline void set_nz8_clear_v(std::uint32_t t)
{
    cpu_state.n_value = t;
    keep_c(t);
    clear_v();
}

// N and Z from a 16-bit value; V cleared, C kept.
inline void set_nz16_clear_v(std::uint32_t w)
{
    cpu_state.n_value = w >> 8;
    keep_c((w >> 8) | w);
    clear_v();
}

// The flags as branches see them, without packing CC.
inline bool carry_set() { return cpu_state.zc_value & 0x100; }
inline bool zero_set() { return (cpu_state.zc_value & 0xFF) == 0; }
inline bool negative_set() { return cpu_state.n_value & 0x80; }
inline bool overflow_set()
{
    const CpuState& c = cpu_state;
    return (~(c.v_operand ^ c.v_accumulator) & (c.v_accumulator ^ c.v_result)) & 0x80;
}
inline std::uint32_t carry_bit() { return (cpu_state.zc_value >> 8) & 1; }
