// Flow of control: the sixteen short branches (0x20..0x2F), their long forms
// behind the 0x10 prefix, LBRA and LBSR (unprefixed on the 6809), BSR, JMP,
// JSR and RTS. Conditions are read straight from the flag holders; CC is
// never packed for a branch.
#include <utility>

#include "cpu/addressing.h"
#include "cpu/flags.h"
#include "cpu/instructions.h"
#include "cpu/stack.h"

namespace {

// In opcode order: condition n is tested by opcode 0x20 + n.
enum class Cond { Always, Never, Hi, Ls, Cc, Cs, Ne, Eq, Vc, Vs, Pl, Mi, Ge, Lt, Gt, Le };

template <Cond C>
inline bool condition_holds()
{
    if constexpr (C == Cond::Always) return true;
    else if constexpr (C == Cond::Never) return false;
    else if constexpr (C == Cond::Hi) return !carry_set() && !zero_set();
    else if constexpr (C == Cond::Ls) return carry_set() || zero_set();
    else if constexpr (C == Cond::Cc) return !carry_set();
    else if constexpr (C == Cond::Cs) return carry_set();
    else if constexpr (C == Cond::Ne) return !zero_set();
    else if constexpr (C == Cond::Eq) return zero_set();
    else if constexpr (C == Cond::Vc) return !overflow_set();
    else if constexpr (C == Cond::Vs) return overflow_set();
    else if constexpr (C == Cond::Pl) return !negative_set();
    else if constexpr (C == Cond::Mi) return negative_set();
    else if constexpr (C == Cond::Ge) return negative_set() == overflow_set();
    else if constexpr (C == Cond::Lt) return negative_set() != overflow_set();
    else if constexpr (C == Cond::Gt) return !zero_set() && negative_set() == overflow_set();
    else return zero_set() || negative_set() != overflow_set();
}

inline std::uint32_t relative_8()
{
    const std::uint32_t offset = static_cast<std::uint32_t>(static_cast<std::int8_t>(fetch_byte()));
    return (cpu_state.PC + offset) & 0xFFFF;
}

inline std::uint32_t relative_16()
{
    const std::uint32_t offset = fetch_word();
    return (cpu_state.PC + offset) & 0xFFFF;
}

template <Cond C>
void branch()
{
    const std::uint32_t target = relative_8();
    if (condition_holds<C>())
        cpu_state.PC = target;
    frame_cycles += 3;
}

// A taken long conditional branch costs one cycle more.
template <Cond C>
void long_branch()
{
    const std::uint32_t target = relative_16();
    if (condition_holds<C>()) {
        cpu_state.PC = target;
        frame_cycles += 1;
    }
    frame_cycles += 5;
}

void long_branch_always()
{
    cpu_state.PC = relative_16();
    frame_cycles += 5;
}

void branch_to_subroutine()
{
    const std::uint32_t target = relative_8();
    push_word(cpu_state.S, cpu_state.PC);
    cpu_state.PC = target;
    frame_cycles += 7;
}

void long_branch_to_subroutine()
{
    const std::uint32_t target = relative_16();
    push_word(cpu_state.S, cpu_state.PC);
    cpu_state.PC = target;
    frame_cycles += 9;
}

// Direct 3, indexed 3 + extra, extended 4.
template <Mode M>
void jump()
{
    cpu_state.PC = operand_address<M>();
    frame_cycles += 1 + mode_cycles(M);
}

// Direct 7, indexed 7 + extra, extended 8.
template <Mode M>
void jump_to_subroutine()
{
    const std::uint32_t target = operand_address<M>();
    push_word(cpu_state.S, cpu_state.PC);
    cpu_state.PC = target;
    frame_cycles += 5 + mode_cycles(M);
}

void return_from_subroutine()
{
    cpu_state.PC = pull_word(cpu_state.S);
    frame_cycles += 5;
}

// The sixteen conditions in opcode order, short and long.
template <int... N>
constexpr std::array<Handler, 16> make_branches(std::integer_sequence<int, N...>)
{
    return {branch<static_cast<Cond>(N)>...};
}

template <int... N>
constexpr std::array<Handler, 16> make_long_branches(std::integer_sequence<int, N...>)
{
    return {long_branch<static_cast<Cond>(N)>...};
}

}  // namespace

void install_control()
{
    constexpr auto short_forms = make_branches(std::make_integer_sequence<int, 16>{});
    constexpr auto long_forms = make_long_branches(std::make_integer_sequence<int, 16>{});
    for (std::uint32_t n = 0; n < 16; ++n)
        opcode_table[0x20 + n] = short_forms[n];
    // 0x10 0x20 is not a long BRA: LBRA has its own opcode 0x16.
    for (std::uint32_t n = 1; n < 16; ++n)
        page2_table[0x20 + n] = long_forms[n];
    opcode_table[0x16] = long_branch_always;
    opcode_table[0x17] = long_branch_to_subroutine;
    opcode_table[0x8D] = branch_to_subroutine;

    opcode_table[0x0E] = jump<Mode::Direct>;
    opcode_table[0x6E] = jump<Mode::Indexed>;
    opcode_table[0x7E] = jump<Mode::Extended>;
    opcode_table[0x9D] = jump_to_subroutine<Mode::Direct>;
    opcode_table[0xAD] = jump_to_subroutine<Mode::Indexed>;
    opcode_table[0xBD] = jump_to_subroutine<Mode::Extended>;
    opcode_table[0x39] = return_from_subroutine;
}
