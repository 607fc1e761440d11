#pragma once
// The 6809's two stacks grow downwards: a push decrements the pointer and
// then stores, a pull reads and then increments, both wrapping at 64 KB. A
// word is pushed low byte first, so it lies big-endian in memory.
#include "cpu/flags.h"

CPU_INLINE void push_byte(Core& c, std::uint32_t& sp, std::uint32_t b)
{
    sp = (sp - 1) & 0xFFFF;
    store8(c, sp, b);
}

CPU_INLINE void push_word(Core& c, std::uint32_t& sp, std::uint32_t w)
{
    push_byte(c, sp, w);
    push_byte(c, sp, w >> 8);
}

CPU_INLINE std::uint32_t pull_byte(Core& c, std::uint32_t& sp)
{
    const std::uint32_t b = read8(c, sp);
    sp = (sp + 1) & 0xFFFF;
    return b;
}

CPU_INLINE std::uint32_t pull_word(Core& c, std::uint32_t& sp)
{
    const std::uint32_t high = pull_byte(c, sp);
    return (high << 8) | pull_byte(c, sp);
}

// The entry shared by IRQ and SWI: E is set first, so that RTI will pull the
// whole frame, then every register goes on S (PC first, CC last).
CPU_INLINE void stack_entire_state(Core& c)
{
    const std::uint32_t cc = core_cc(c) | CC_E;
    set_core_cc(c, cc);
    std::uint32_t& sp = c.S;
    push_word(c, sp, c.PC);
    push_word(c, sp, c.U);
    push_word(c, sp, c.Y);
    push_word(c, sp, c.X);
    push_byte(c, sp, c.DP);
    push_byte(c, sp, c.B);
    push_byte(c, sp, c.A);
    push_byte(c, sp, cc);
}
