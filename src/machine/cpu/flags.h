#pragma once
// Writers and readers of the flag holders. The 6809 sets its condition codes
// on almost every instruction, but programs read them rarely (a branch, a
// push of CC), so handlers store raw results and these helpers name what
// each store does to the flags. Only core_cc and set_core_cc, with pack_cc
// and unpack_cc on cpu_state, know the CC layout.
#include "cpu/core.h"

// Z from the low byte t, C as it was.
CPU_INLINE void keep_c(Core& c, std::uint32_t t)
{
    c.zc_value = (c.zc_value & 0x100) | (t & 0xFF);
}

CPU_INLINE void clear_v(Core& c)
{
    c.v_value = 0;
}

// V of r + m = sum: r and m of one sign, the sum's sign not theirs.
CPU_INLINE std::uint32_t add_overflow(std::uint32_t r, std::uint32_t m, std::uint32_t sum)
{
    return ~(r ^ m) & (r ^ sum);
}

// V of r - m = difference: r and m of opposite signs, the result's sign
// not r's.
CPU_INLINE std::uint32_t subtract_overflow(std::uint32_t r, std::uint32_t m, std::uint32_t difference)
{
    return (r ^ m) & (r ^ difference);
}

// N and Z from an 8-bit value; V cleared, C kept (loads, stores, logic).
CPU_INLINE void set_nz8_clear_v(Core& c, std::uint32_t t)
{
    c.n_value = t;
    keep_c(c, t);
    clear_v(c);
}

// N and Z from a 16-bit value; V cleared, C kept.
CPU_INLINE void set_nz16_clear_v(Core& c, std::uint32_t w)
{
    c.n_value = w >> 8;
    keep_c(c, (w >> 8) | w);
    clear_v(c);
}

// The flags as branches see them, without packing CC.
CPU_INLINE bool carry_set(const Core& c) { return c.zc_value & 0x100; }
CPU_INLINE bool zero_set(const Core& c) { return (c.zc_value & 0xFF) == 0; }
CPU_INLINE bool negative_set(const Core& c) { return c.n_value & 0x80; }
CPU_INLINE bool overflow_set(const Core& c)
{
    return c.v_value & 0x80;
}
CPU_INLINE std::uint32_t carry_bit(const Core& c) { return (c.zc_value >> 8) & 1; }

// CC packed from the holders, as pack_cc does for cpu_state.
CPU_INLINE std::uint32_t core_cc(const Core& c)
{
    const std::uint32_t carry = (c.zc_value >> 8) & 1;
    const std::uint32_t zero = (c.zc_value & 0xFF) == 0 ? CC_Z : 0;
    const std::uint32_t negative = (c.n_value & 0x80) >> 4;
    const std::uint32_t overflow = (c.v_value & 0x80) >> 6;
    const std::uint32_t half = (c.h_value & 0x10) << 1;
    return carry | zero | negative | overflow | half | c.efi_bits;
}

// The holders set from a CC byte, as unpack_cc does for cpu_state.
CPU_INLINE void set_core_cc(Core& c, std::uint32_t v)
{
    c.v_value = (v & CC_V) << 6;
    c.zc_value = ((v & CC_C) << 8) | (4 - (v & CC_Z));
    c.n_value = (v & CC_N) << 4;
    c.h_value = (v & CC_H) >> 1;
    c.efi_bits = v & 0xD0;
}
