#pragma once
// Flow of control: the sixteen short branches (0x20..0x2F), their long forms
// behind the 0x10 prefix, LBRA and LBSR (unprefixed on the 6809), BSR, JMP,
// JSR and RTS. Conditions are read straight from the flag holders; CC is
// never packed for a branch.
#include "cpu/addressing.h"
#include "cpu/flags.h"
#include "cpu/stack.h"

// In opcode order: condition n is tested by opcode 0x20 + n.
enum class Cond { Always, Never, Hi, Ls, Cc, Cs, Ne, Eq, Vc, Vs, Pl, Mi, Ge, Lt, Gt, Le };

template <Cond C>
CPU_INLINE bool condition_holds(const Core& c)
{
    if constexpr (C == Cond::Always) return true;
    else if constexpr (C == Cond::Never) return false;
    else if constexpr (C == Cond::Hi) return !carry_set(c) && !zero_set(c);
    else if constexpr (C == Cond::Ls) return carry_set(c) || zero_set(c);
    else if constexpr (C == Cond::Cc) return !carry_set(c);
    else if constexpr (C == Cond::Cs) return carry_set(c);
    else if constexpr (C == Cond::Ne) return !zero_set(c);
    else if constexpr (C == Cond::Eq) return zero_set(c);
    else if constexpr (C == Cond::Vc) return !overflow_set(c);
    else if constexpr (C == Cond::Vs) return overflow_set(c);
    else if constexpr (C == Cond::Pl) return !negative_set(c);
    else if constexpr (C == Cond::Mi) return negative_set(c);
    else if constexpr (C == Cond::Ge) return negative_set(c) == overflow_set(c);
    else if constexpr (C == Cond::Lt) return negative_set(c) != overflow_set(c);
    else if constexpr (C == Cond::Gt) return !zero_set(c) && negative_set(c) == overflow_set(c);
    else return zero_set(c) || negative_set(c) != overflow_set(c);
}

CPU_INLINE std::uint32_t relative_8(Core& c)
{
    const std::uint32_t offset = signed8(fetch8(c));
    return (c.PC + offset) & 0xFFFF;
}

CPU_INLINE std::uint32_t relative_16(Core& c)
{
    const std::uint32_t offset = fetch16(c);
    return (c.PC + offset) & 0xFFFF;
}

template <Cond C, std::uint32_t Cycles>
CPU_INLINE void branch(Core& c)
{
    const std::uint32_t target = relative_8(c);
    if (condition_holds<C>(c))
        c.PC = target;
    c.cycles += Cycles;
}

// A taken long conditional branch costs one cycle more.
template <Cond C, std::uint32_t Cycles>
CPU_INLINE void long_branch(Core& c)
{
    const std::uint32_t target = relative_16(c);
    if (condition_holds<C>(c)) {
        c.PC = target;
        c.cycles += 1;
    }
    c.cycles += Cycles;
}

template <std::uint32_t Cycles>
CPU_INLINE void long_branch_always(Core& c)
{
    c.PC = relative_16(c);
    c.cycles += Cycles;
}

// BSR and LBSR: Long picks the 16-bit offset.
template <bool Long, std::uint32_t Cycles>
CPU_INLINE void branch_to_subroutine(Core& c)
{
    const std::uint32_t target = Long ? relative_16(c) : relative_8(c);
    push_word(c, c.S, c.PC);
    c.PC = target;
    c.cycles += Cycles;
}

template <Mode M, std::uint32_t Cycles>
CPU_INLINE void jump(Core& c)
{
    c.PC = operand_address<M>(c);
    finish<M, Cycles>(c);
}

template <Mode M, std::uint32_t Cycles>
CPU_INLINE void jump_to_subroutine(Core& c)
{
    const std::uint32_t target = operand_address<M>(c);
    push_word(c, c.S, c.PC);
    c.PC = target;
    finish<M, Cycles>(c);
}

template <std::uint32_t Cycles>
CPU_INLINE void return_from_subroutine(Core& c)
{
    c.PC = pull_word(c, c.S);
    c.cycles += Cycles;
}
