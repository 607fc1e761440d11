#pragma once
// Instructions that move the processor's own state: pushes and pulls of any
// register set, TFR and EXG, the CC instructions, CWAI and SYNC, the three
// software interrupts, RTI and NOP. These are the only handlers that pack
// CC, and only because they read or write it whole. The waits of CWAI and
// SYNC belong to the frame loop: the dispatch loop ends its burst there.
#include <bit>

#include "frame/frame.h"
#include "cpu/stack.h"

// Post-byte bits: PC, other stack pointer, Y, X (two bytes each), DP, B, A,
// CC (one byte each); one cycle per byte moved.
constexpr std::array<std::uint8_t, 256> stack_cycle_table = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned post = 0; post < 256; ++post)
        t[post] = static_cast<std::uint8_t>(std::popcount(post) + std::popcount(post & 0xF0));
    return t;
}();

// PSHS and PSHU (User): the other stack pointer is the one pushed.
template <bool User, std::uint32_t Cycles>
CPU_INLINE void push_registers(Core& c)
{
    const std::uint32_t post = fetch8(c);
    std::uint32_t& sp = (User ? c.U : c.S);
    const std::uint32_t other = (User ? c.S : c.U);
    if (post & 0x80) push_word(c, sp, c.PC);
    if (post & 0x40) push_word(c, sp, other);
    if (post & 0x20) push_word(c, sp, c.Y);
    if (post & 0x10) push_word(c, sp, c.X);
    if (post & 0x08) push_byte(c, sp, c.DP);
    if (post & 0x04) push_byte(c, sp, c.B);
    if (post & 0x02) push_byte(c, sp, c.A);
    if (post & 0x01) push_byte(c, sp, core_cc(c));
    c.cycles += Cycles + stack_cycle_table[post];
}

template <bool User, std::uint32_t Cycles>
CPU_INLINE void pull_registers(Core& c)
{
    const std::uint32_t post = fetch8(c);
    std::uint32_t& sp = (User ? c.U : c.S);
    std::uint32_t& other = (User ? c.S : c.U);
    if (post & 0x01) set_core_cc(c, pull_byte(c, sp));
    if (post & 0x02) c.A = pull_byte(c, sp);
    if (post & 0x04) c.B = pull_byte(c, sp);
    if (post & 0x08) c.DP = pull_byte(c, sp);
    if (post & 0x10) c.X = pull_word(c, sp);
    if (post & 0x20) c.Y = pull_word(c, sp);
    if (post & 0x40) other = pull_word(c, sp);
    if (post & 0x80) c.PC = pull_word(c, sp);
    c.cycles += Cycles + stack_cycle_table[post];
}

// TFR/EXG register codes: 0 is D, 1..5 X, Y, U, S, PC, 8, 9 and 11 A, B
// and DP; every other code reads and writes CC.
CPU_INLINE std::uint32_t register_value(const Core& c, std::uint32_t code)
{
    switch (code) {
    case 0: return (c.A << 8) | c.B;
    case 1: return c.X;
    case 2: return c.Y;
    case 3: return c.U;
    case 4: return c.S;
    case 5: return c.PC;
    case 8: return c.A;
    case 9: return c.B;
    case 11: return c.DP;
    default: return core_cc(c);
    }
}

// The 8-bit registers keep the low byte of a 16-bit value, so A, B and DP
// never leave 0..0xFF; an 8-bit value arrives zero-extended.
CPU_INLINE void set_register(Core& c, std::uint32_t code, std::uint32_t v)
{
    switch (code) {
    case 0: c.A = (v >> 8) & 0xFF; c.B = v & 0xFF; break;
    case 1: c.X = v; break;
    case 2: c.Y = v; break;
    case 3: c.U = v; break;
    case 4: c.S = v; break;
    case 5: c.PC = v; break;
    case 8: c.A = v & 0xFF; break;
    case 9: c.B = v & 0xFF; break;
    case 11: c.DP = v & 0xFF; break;
    default: set_core_cc(c, v & 0xFF); break;
    }
}

template <std::uint32_t Cycles>
CPU_INLINE void transfer(Core& c)
{
    const std::uint32_t post = fetch8(c);
    set_register(c, post & 0x0F, register_value(c, post >> 4));
    c.cycles += Cycles;
}

template <std::uint32_t Cycles>
CPU_INLINE void exchange(Core& c)
{
    const std::uint32_t post = fetch8(c);
    const std::uint32_t first = register_value(c, post >> 4);
    const std::uint32_t second = register_value(c, post & 0x0F);
    set_register(c, post >> 4, second);
    set_register(c, post & 0x0F, first);
    c.cycles += Cycles;
}

template <std::uint32_t Cycles>
CPU_INLINE void or_cc(Core& c)
{
    const std::uint32_t m = fetch8(c);
    set_core_cc(c, core_cc(c) | m);
    c.cycles += Cycles;
}

template <std::uint32_t Cycles>
CPU_INLINE void and_cc(Core& c)
{
    const std::uint32_t m = fetch8(c);
    set_core_cc(c, core_cc(c) & m);
    c.cycles += Cycles;
}

// CWAI stacks nothing here: the frame loop stops the frame's bursts and
// its next interrupt, if unmasked, stacks the whole state with E set.
template <std::uint32_t Cycles>
CPU_INLINE void clear_and_wait(Core& c)
{
    and_cc<Cycles>(c);
    frame_state.stop_flag = true;
}

// SYNC waits for an interrupt. The frame interrupt is the machine's only
// source, so it stops the frame's bursts as CWAI does: at the interrupt
// point an unmasked interrupt is taken, a masked one lets the program go on
// after SYNC without being taken.
template <std::uint32_t Cycles>
CPU_INLINE void synchronize(Core& c)
{
    c.cycles += Cycles;
    frame_state.stop_flag = true;
}

// SWI masks IRQ and FIRQ; SWI2 and SWI3, the system calls of programs
// written for the chip, leave the masks as they were.
template <std::uint32_t Vector, std::uint32_t Masks, std::uint32_t Cycles>
CPU_INLINE void software_interrupt(Core& c)
{
    stack_entire_state(c);
    if constexpr (Masks != 0)
        set_core_cc(c, core_cc(c) | Masks);
    c.PC = read16(c, Vector);
    c.cycles += Cycles;
}

// E in the pulled CC says whether the frame holds every register (IRQ,
// SWI) or only CC and PC.
template <std::uint32_t Cycles>
CPU_INLINE void return_from_interrupt(Core& c)
{
    std::uint32_t& sp = c.S;
    const std::uint32_t cc = pull_byte(c, sp);
    set_core_cc(c, cc);
    if (cc & CC_E) {
        c.A = pull_byte(c, sp);
        c.B = pull_byte(c, sp);
        c.DP = pull_byte(c, sp);
        c.X = pull_word(c, sp);
        c.Y = pull_word(c, sp);
        c.U = pull_word(c, sp);
        c.cycles += Cycles + 9;
    } else {
        c.cycles += Cycles;
    }
    c.PC = pull_word(c, sp);
}

template <std::uint32_t Cycles>
CPU_INLINE void no_operation(Core& c)
{
    c.cycles += Cycles;
}
