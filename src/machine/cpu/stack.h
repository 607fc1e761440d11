#pragma once
// The 6809's two stacks grow downwards: a push decrements the pointer and
// then stores, a pull reads and then increments, both wrapping at 64 KB. A
// word is pushed low byte first, so it lies big-endian in memory.
#include "cpu/cpu_state.h"
#include "memory/pages.h"

inline void push_byte(std::uint32_t& sp, std::uint32_t b)
{
    sp = (sp - 1) & 0xFFFF;
    store_byte(sp, static_cast<std::uint8_t>(b));
}

inline void push_word(std::uint32_t& sp, std::uint32_t w)
{
    push_byte(sp, w);
    push_byte(sp, w >> 8);
}

inline std::uint32_t pull_byte(std::uint32_t& sp)
{
    const std::uint32_t b = read_byte_at(sp);
    sp = (sp + 1) & 0xFFFF;
    return b;
}

inline std::uint32_t pull_word(std::uint32_t& sp)
{
    const std::uint32_t high = pull_byte(sp);
    return (high << 8) | pull_byte(sp);
}

// The entry shared by IRQ and SWI: E is set first, so that RTI will pull the
// whole frame, then every register goes on S (PC first, CC last).
inline void stack_entire_state()
{
    CpuState& c = cpu_state;
    pack_cc();
    unpack_cc(c.CC | CC_E);
    push_word(c.S, c.PC);
    push_word(c.S, c.U);
    push_word(c.S, c.Y);
    push_word(c.S, c.X);
    push_byte(c.S, c.DP);
    push_byte(c.S, c.B);
    push_byte(c.S, c.A);
    push_byte(c.S, c.CC);
}
