#pragma once
// The 8-bit data instructions: accumulator-memory operations (opcodes
// 0x80..0xFF, A in the 0x80..0xBF half, B in the 0xC0..0xFF half) and the
// read-modify-write operations on A (0x4n), B (0x5n) or a byte of memory
// (0x0n direct, 0x6n indexed, 0x7n extended).
//
// Each operation is one inline function writing the flag holders with raw
// results; the dispatch wraps it in the operand step of the opcode's mode.
#include "cpu/addressing.h"
#include "cpu/flags.h"

// ---- Accumulator-memory operations: r is A or B, m the operand byte.

CPU_INLINE void load8(Core& c, std::uint32_t& r, std::uint32_t m) { r = m; set_nz8_clear_v(c, m); }
CPU_INLINE void and8(Core& c, std::uint32_t& r, std::uint32_t m) { r &= m; set_nz8_clear_v(c, r); }
CPU_INLINE void eor8(Core& c, std::uint32_t& r, std::uint32_t m) { r ^= m; set_nz8_clear_v(c, r); }
CPU_INLINE void or8(Core& c, std::uint32_t& r, std::uint32_t m) { r |= m; set_nz8_clear_v(c, r); }
CPU_INLINE void bit8(Core& c, std::uint32_t& r, std::uint32_t m) { set_nz8_clear_v(c, r & m); }

// Sums and differences go into the holders unmasked: bit 8 is the carry
// or borrow, and a negative difference sets every bit above bit 7. The
// carry into bit 4, H, is bit 4 of r ^ m ^ sum, carry in included.
CPU_INLINE void add_flags(Core& c, std::uint32_t r, std::uint32_t m, std::uint32_t sum)
{
    c.h_value = r ^ m ^ sum;
    c.v_value = add_overflow(r, m, sum);
    c.n_value = c.zc_value = sum;
}

CPU_INLINE void subtract_flags(Core& c, std::uint32_t r, std::uint32_t m, std::uint32_t difference)
{
    c.v_value = subtract_overflow(r, m, difference);
    c.n_value = c.zc_value = difference;
}

CPU_INLINE void add8(Core& c, std::uint32_t& r, std::uint32_t m)
{
    const std::uint32_t sum = r + m;
    add_flags(c, r, m, sum);
    r = sum & 0xFF;
}

CPU_INLINE void adc8(Core& c, std::uint32_t& r, std::uint32_t m)
{
    const std::uint32_t sum = r + m + carry_bit(c);
    add_flags(c, r, m, sum);
    r = sum & 0xFF;
}

CPU_INLINE void sub8(Core& c, std::uint32_t& r, std::uint32_t m)
{
    const std::uint32_t difference = r - m;
    subtract_flags(c, r, m, difference);
    r = difference & 0xFF;
}

CPU_INLINE void sbc8(Core& c, std::uint32_t& r, std::uint32_t m)
{
    const std::uint32_t difference = r - m - carry_bit(c);
    subtract_flags(c, r, m, difference);
    r = difference & 0xFF;
}

CPU_INLINE void cmp8(Core& c, std::uint32_t& r, std::uint32_t m) { subtract_flags(c, r, m, r - m); }

// ---- Read-modify-write operations: m is the old byte, the result the new.

// NEG is 0 - M: V is set for M = 0x80 alone, whose negation is itself.
CPU_INLINE std::uint32_t negate(Core& c, std::uint32_t m)
{
    const std::uint32_t r = 0u - m;
    c.v_value = m & r;
    c.n_value = c.zc_value = r;
    return r & 0xFF;
}

CPU_INLINE std::uint32_t complement(Core& c, std::uint32_t m)
{
    const std::uint32_t t = ~m & 0xFF;
    c.n_value = t;
    c.zc_value = t + 0x100;
    clear_v(c);
    return t;
}

CPU_INLINE std::uint32_t shift_right_flags(Core& c, std::uint32_t m, std::uint32_t t)
{
    c.n_value = t;
    c.zc_value = ((m & 1) << 8) | t;
    return t;
}

CPU_INLINE std::uint32_t logical_shift_right(Core& c, std::uint32_t m)
{
    const std::uint32_t t = m >> 1;
    c.zc_value = ((m & 1) << 8) | t;
    c.n_value = 0;
    return t;
}

CPU_INLINE std::uint32_t rotate_right(Core& c, std::uint32_t m)
{
    return shift_right_flags(c, m, (m >> 1) | (carry_bit(c) << 7));
}

CPU_INLINE std::uint32_t arithmetic_shift_right(Core& c, std::uint32_t m)
{
    return shift_right_flags(c, m, (m >> 1) | (m & 0x80));
}

// V of a left shift is bit 7 XOR bit 6 of m: bit 7 of m XOR bit 7 of the
// result.
CPU_INLINE std::uint32_t shift_left_flags(Core& c, std::uint32_t m, std::uint32_t r)
{
    c.v_value = m ^ r;
    c.n_value = c.zc_value = r;
    return r & 0xFF;
}

CPU_INLINE std::uint32_t shift_left(Core& c, std::uint32_t m) { return shift_left_flags(c, m, m << 1); }
CPU_INLINE std::uint32_t rotate_left(Core& c, std::uint32_t m) { return shift_left_flags(c, m, (m << 1) | carry_bit(c)); }

// INC and DEC keep C; V is set only going from 0x7F to 0x80 and back.
CPU_INLINE std::uint32_t step_flags(Core& c, std::uint32_t overflow, std::uint32_t t)
{
    c.v_value = overflow;
    c.n_value = t;
    keep_c(c, t);
    return t;
}

CPU_INLINE std::uint32_t decrement(Core& c, std::uint32_t m)
{
    const std::uint32_t t = (m - 1) & 0xFF;
    return step_flags(c, m & ~t, t);
}

CPU_INLINE std::uint32_t increment(Core& c, std::uint32_t m)
{
    const std::uint32_t t = (m + 1) & 0xFF;
    return step_flags(c, ~m & t, t);
}

CPU_INLINE std::uint32_t test(Core& c, std::uint32_t m)
{
    set_nz8_clear_v(c, m);
    return m;
}

CPU_INLINE std::uint32_t clear(Core& c, std::uint32_t)
{
    c.n_value = 0;
    c.zc_value = 0;
    clear_v(c);
    return 0;
}

// ---- The handler shapes; Cycles come from the instruction set's table.

template <auto Operation, Mode M, std::uint32_t Cycles>
CPU_INLINE void accumulator_op(Core& c, std::uint32_t& r)
{
    Operation(c, r, read_operand8<M>(c));
    finish<M, Cycles>(c);
}

template <Mode M, std::uint32_t Cycles>
CPU_INLINE void store_accumulator(Core& c, std::uint32_t r)
{
    store8(c, operand_address<M>(c), r);
    set_nz8_clear_v(c, r);
    finish<M, Cycles>(c);
}

template <auto Operation, std::uint32_t Cycles>
CPU_INLINE void modify_accumulator(Core& c, std::uint32_t& r)
{
    r = Operation(c, r);
    c.cycles += Cycles;
}

// Told apart by template argument, not by comparing function addresses,
// which the sanitizers' builds do not take as a constant expression.
template <auto Operation> inline constexpr bool is_test = false;
template <> inline constexpr bool is_test<test> = true;
template <auto Operation> inline constexpr bool is_clear = false;
template <> inline constexpr bool is_clear<clear> = true;

// TST reads and writes nothing back; CLR writes without reading, so a clear
// of 0xA7DA has no read side effect.
template <auto Operation, Mode M, std::uint32_t Cycles>
CPU_INLINE void modify_memory(Core& c)
{
    const std::uint32_t address = operand_address<M>(c);
    if constexpr (is_test<Operation>)
        test(c, read8(c, address));
    else if constexpr (is_clear<Operation>)
        store8(c, address, clear(c, 0));
    else
        store8(c, address, Operation(c, read8(c, address)));
    finish<M, Cycles>(c);
}
