#pragma once
// The 16-bit data instructions (loads, stores, ADDD, SUBD and the compares
// of D, X, Y, U and S, spread over the three opcode pages) and the odd ones
// out: LEA, MUL, SEX, ABX and DAA.
//
// 16-bit results keep the 8-bit holder scheme: N and V are tested on the
// high bytes, and Z on the OR of both bytes, so packing CC needs no 16-bit
// case.
#include "cpu/addressing.h"
#include "cpu/flags.h"

// The 16-bit registers by the letter of their mnemonics: D, X, Y, U, S.
template <char R>
CPU_INLINE std::uint32_t word_register(const Core& c)
{
    if constexpr (R == 'D') return (c.A << 8) | c.B;
    else if constexpr (R == 'X') return c.X;
    else if constexpr (R == 'Y') return c.Y;
    else if constexpr (R == 'U') return c.U;
    else { static_assert(R == 'S'); return c.S; }
}

template <char R>
CPU_INLINE void set_word_register(Core& c, std::uint32_t w)
{
    if constexpr (R == 'D') {
        c.A = (w >> 8) & 0xFF;
        c.B = w & 0xFF;
    } else if constexpr (R == 'X') c.X = w;
    else if constexpr (R == 'Y') c.Y = w;
    else if constexpr (R == 'U') c.U = w;
    else { static_assert(R == 'S'); c.S = w; }
}

template <char R>
CPU_INLINE void load16(Core& c, std::uint32_t m)
{
    set_word_register<R>(c, m);
    set_nz16_clear_v(c, m);
}

// hi keeps the carry in bit 8, so zc_value = hi | low byte gives C and the
// 16-bit Z at once.
template <char R>
CPU_INLINE void add16(Core& c, std::uint32_t m)
{
    static_assert(R == 'D');
    const std::uint32_t sum = ((c.A << 8) | c.B) + m;
    const std::uint32_t high = sum >> 8;
    c.v_value = add_overflow(c.A, m >> 8, high);
    c.n_value = high;
    c.zc_value = high | (sum & 0xFF);
    c.A = high & 0xFF;
    c.B = sum & 0xFF;
}

// A borrow leaves every bit above 15 set, which the unsigned shift carries
// into bit 8 of hi; V is tested on the high bytes.
CPU_INLINE std::uint32_t subtract_word(Core& c, std::uint32_t r, std::uint32_t m)
{
    const std::uint32_t difference = r - m;
    const std::uint32_t high = difference >> 8;
    c.v_value = subtract_overflow(r >> 8, m >> 8, high);
    c.n_value = high;
    c.zc_value = high | (difference & 0xFF);
    return difference;
}

template <char R>
CPU_INLINE void sub16(Core& c, std::uint32_t m)
{
    static_assert(R == 'D');
    set_word_register<'D'>(c, subtract_word(c, word_register<'D'>(c), m));
}

template <char R>
CPU_INLINE void cmp16(Core& c, std::uint32_t m)
{
    subtract_word(c, word_register<R>(c), m);
}

template <auto Operation, Mode M, std::uint32_t Cycles>
CPU_INLINE void word_op(Core& c)
{
    Operation(c, read_operand16<M>(c));
    finish<M, Cycles>(c);
}

// STX ,X++ stores the advanced X: the address step comes first.
template <char R, Mode M, std::uint32_t Cycles>
CPU_INLINE void store16_op(Core& c)
{
    const std::uint32_t address = operand_address<M>(c);
    const std::uint32_t w = word_register<R>(c);
    store16(c, address, w);
    set_nz16_clear_v(c, w);
    finish<M, Cycles>(c);
}

// LEAX ,X+ loads the old X back over the advanced one, as the hardware
// does. LEAX and LEAY set Z, LEAS and LEAU no flag.
template <char R, std::uint32_t Cycles>
CPU_INLINE void load_effective_address(Core& c)
{
    const std::uint32_t address = indexed_address(c);
    set_word_register<R>(c, address);
    if constexpr (R == 'X' || R == 'Y')
        keep_c(c, (address >> 8) | address);
    finish<Mode::Indexed, Cycles>(c);
}

template <std::uint32_t Cycles>
CPU_INLINE void multiply(Core& c)
{
    const std::uint32_t p = c.A * c.B;
    c.A = p >> 8;
    c.B = p & 0xFF;
    c.zc_value = ((p & 0x80) << 1) | (((p >> 8) | p) & 0xFF);
    c.cycles += Cycles;
}

template <std::uint32_t Cycles>
CPU_INLINE void sign_extend(Core& c)
{
    c.A = (c.B & 0x80) ? 0xFF : 0x00;
    c.n_value = c.B;
    keep_c(c, c.B);
    c.cycles += Cycles;
}

template <std::uint32_t Cycles>
CPU_INLINE void add_b_to_x(Core& c)
{
    c.X = (c.X + c.B) & 0xFFFF;
    c.cycles += Cycles;
}

// Both corrections are decided on A as it was: 6 for the low digit when H
// is set or the digit is above 9, 0x60 for the high digit when C is set or
// A is above 0x99 (a high digit above 9, or 9 with a low digit above 9).
// The high correction always carries out of bit 7, and C once set stays
// set. V and H are left as they were.
template <std::uint32_t Cycles>
CPU_INLINE void decimal_adjust(Core& c)
{
    const std::uint32_t a = c.A;
    std::uint32_t correction = 0;
    if ((a & 0x0F) > 9 || (c.h_value & 0x10))
        correction = 0x06;
    if ((c.zc_value & 0x100) || a > 0x99)
        correction |= 0x60;
    const std::uint32_t t = a + correction;
    c.n_value = t;
    c.zc_value = (c.zc_value & 0x100) | t;
    c.A = t & 0xFF;
    c.cycles += Cycles;
}
