#pragma once
// The processor's run loop, generated from the instruction set: 768 labels,
// one per opcode of the three pages, reached by computed goto. Each label's
// code is the opcode's row of the table (cpu/decode.h reads it) and ends in
// the next opcode's fetch and jump, so the indirect jumps are spread over the
// handlers instead of one shared branch, and nothing is called on the common
// paths. Each way of running is one instance of the loop, built in a file of
// its own (dispatch_burst.cpp, dispatch_until.cpp): the loop is one function
// of several thousand blocks, and compilers spend their time on it per
// function, so apart they build side by side.
#include "cpu/control.h"
#include "cpu/data_16bit.h"
#include "cpu/data_8bit.h"
#include "cpu/decode.h"
#include "cpu/execute.h"
#include "cpu/system.h"

template <char R>
CPU_INLINE std::uint32_t& accumulator(Core& c)
{
    static_assert(R == 'A' || R == 'B');
    if constexpr (R == 'A') return c.A;
    else return c.B;
}

// The body of one opcode: its operation, register, mode and cycles as the
// instruction set's table gives them.
template <int Page, int Code>
CPU_INLINE void execute(Core& c)
{
    constexpr Instruction in = decode(opcode_pages[Page][Code]);
    constexpr Mode M = in.mode;
    constexpr std::uint32_t k = in.cycles;
    constexpr char R = in.reg;
    constexpr Op op = in.op;
    if constexpr (op == Op::Sub8) accumulator_op<sub8, M, k>(c, accumulator<R>(c));
    else if constexpr (op == Op::Cmp8) accumulator_op<cmp8, M, k>(c, accumulator<R>(c));
    else if constexpr (op == Op::Sbc8) accumulator_op<sbc8, M, k>(c, accumulator<R>(c));
    else if constexpr (op == Op::And8) accumulator_op<and8, M, k>(c, accumulator<R>(c));
    else if constexpr (op == Op::Bit8) accumulator_op<bit8, M, k>(c, accumulator<R>(c));
    else if constexpr (op == Op::Ld8) accumulator_op<load8, M, k>(c, accumulator<R>(c));
    else if constexpr (op == Op::Eor8) accumulator_op<eor8, M, k>(c, accumulator<R>(c));
    else if constexpr (op == Op::Adc8) accumulator_op<adc8, M, k>(c, accumulator<R>(c));
    else if constexpr (op == Op::Or8) accumulator_op<or8, M, k>(c, accumulator<R>(c));
    else if constexpr (op == Op::Add8) accumulator_op<add8, M, k>(c, accumulator<R>(c));
    else if constexpr (op == Op::St8) store_accumulator<M, k>(c, accumulator<R>(c));
    else if constexpr (op >= Op::Neg && op <= Op::Clr) {
        constexpr auto operation = op == Op::Neg   ? negate
                                   : op == Op::Com ? complement
                                   : op == Op::Lsr ? logical_shift_right
                                   : op == Op::Ror ? rotate_right
                                   : op == Op::Asr ? arithmetic_shift_right
                                   : op == Op::Asl ? shift_left
                                   : op == Op::Rol ? rotate_left
                                   : op == Op::Dec ? decrement
                                   : op == Op::Inc ? increment
                                   : op == Op::Tst ? test
                                                   : clear;
        if constexpr (R == 0)
            modify_memory<operation, M, k>(c);
        else
            modify_accumulator<operation, k>(c, accumulator<R>(c));
    }
    else if constexpr (op == Op::Sub16) word_op<sub16<R>, M, k>(c);
    else if constexpr (op == Op::Add16) word_op<add16<R>, M, k>(c);
    else if constexpr (op == Op::Cmp16) word_op<cmp16<R>, M, k>(c);
    else if constexpr (op == Op::Ld16) word_op<load16<R>, M, k>(c);
    else if constexpr (op == Op::St16) store16_op<R, M, k>(c);
    else if constexpr (op == Op::Lea) load_effective_address<R, k>(c);
    else if constexpr (op == Op::Mul) multiply<k>(c);
    else if constexpr (op == Op::Sex) sign_extend<k>(c);
    else if constexpr (op == Op::Abx) add_b_to_x<k>(c);
    else if constexpr (op == Op::Daa) decimal_adjust<k>(c);
    else if constexpr (op == Op::Branch) branch<static_cast<Cond>(in.condition), k>(c);
    else if constexpr (op == Op::LongBranch) long_branch<static_cast<Cond>(in.condition), k>(c);
    else if constexpr (op == Op::Lbra) long_branch_always<k>(c);
    else if constexpr (op == Op::Bsr) branch_to_subroutine<false, k>(c);
    else if constexpr (op == Op::Lbsr) branch_to_subroutine<true, k>(c);
    else if constexpr (op == Op::Jmp) jump<M, k>(c);
    else if constexpr (op == Op::Jsr) jump_to_subroutine<M, k>(c);
    else if constexpr (op == Op::Rts) return_from_subroutine<k>(c);
    else if constexpr (op == Op::Pshs) push_registers<false, k>(c);
    else if constexpr (op == Op::Pshu) push_registers<true, k>(c);
    else if constexpr (op == Op::Puls) pull_registers<false, k>(c);
    else if constexpr (op == Op::Pulu) pull_registers<true, k>(c);
    else if constexpr (op == Op::Tfr) transfer<k>(c);
    else if constexpr (op == Op::Exg) exchange<k>(c);
    else if constexpr (op == Op::Orcc) or_cc<k>(c);
    else if constexpr (op == Op::Andcc) and_cc<k>(c);
    else if constexpr (op == Op::Cwai) clear_and_wait<k>(c);
    else if constexpr (op == Op::Swi) software_interrupt<0xFFFA, CC_I | CC_F, k>(c);
    else if constexpr (op == Op::Swi2) software_interrupt<0xFFF4, 0, k>(c);
    else if constexpr (op == Op::Swi3) software_interrupt<0xFFF2, 0, k>(c);
    else if constexpr (op == Op::Sync) synchronize<k>(c);
    else if constexpr (op == Op::Rti) return_from_interrupt<k>(c);
    else if constexpr (op == Op::Nop) no_operation<k>(c);
    else static_assert(op == Op::Undefined);
}

constexpr bool ends_burst(int page, int code)
{
    const Op op = decode(opcode_pages[page][code]).op;
    return op == Op::Cwai || op == Op::Sync;
}

constexpr bool defined_on_page0(int code)
{
    return opcode_pages[0][code].mnemonic != nullptr;
}

// The two ways the loop runs. Burst: instructions while the cycle count is
// below the target. Until: the same, at most a given number of them, and
// only up to an instruction whose address a stop map marks.
enum class Run { Burst, Until };

#define MO6_HEX16(M, P, h)                                                                                  \
    M(P, 0x##h##0) M(P, 0x##h##1) M(P, 0x##h##2) M(P, 0x##h##3) M(P, 0x##h##4) M(P, 0x##h##5)             \
    M(P, 0x##h##6) M(P, 0x##h##7) M(P, 0x##h##8) M(P, 0x##h##9) M(P, 0x##h##A) M(P, 0x##h##B)             \
    M(P, 0x##h##C) M(P, 0x##h##D) M(P, 0x##h##E) M(P, 0x##h##F)
#define MO6_HEX256(M, P)                                                                                    \
    MO6_HEX16(M, P, 0) MO6_HEX16(M, P, 1) MO6_HEX16(M, P, 2) MO6_HEX16(M, P, 3) MO6_HEX16(M, P, 4)         \
    MO6_HEX16(M, P, 5) MO6_HEX16(M, P, 6) MO6_HEX16(M, P, 7) MO6_HEX16(M, P, 8) MO6_HEX16(M, P, 9)         \
    MO6_HEX16(M, P, A) MO6_HEX16(M, P, B) MO6_HEX16(M, P, C) MO6_HEX16(M, P, D) MO6_HEX16(M, P, E)         \
    MO6_HEX16(M, P, F)
#define MO6_LABEL_ADDRESS(P, N) &&op_##P##_##N,

// The end of an instruction: its count for Until, then the fetch of the
// next opcode and the jump to its label, or the end of the run. Only Until
// looks at the stop map, so the burst keeps its one test per instruction.
#define MO6_NEXT                                                                                            \
    do {                                                                                                    \
        if constexpr (How == Run::Until)                                                                    \
            if (--remaining == 0)                                                                           \
                goto done;                                                                                  \
        if (c.cycles >= target)                                                                             \
            goto done;                                                                                      \
        if constexpr (How == Run::Until)                                                                    \
            if (stop_marked(*stops, c.PC))                                                                  \
                goto done;                                                                                  \
        op = fetch8(c);                                                                                     \
        goto* page0[op];                                                                                    \
    } while (0)

// Page 0's prefixes go on to their page's table; its undefined codes run
// what extra_opcodes holds for them. CWAI and SYNC end the run: the frame
// loop decides what waiting means.
#define MO6_OPCODE(P, N)                                                                                    \
    op_##P##_##N:                                                                                           \
    if constexpr (P == 0 && (N == 0x10 || N == 0x11)) {                                                     \
        op = fetch8(c);                                                                                     \
        goto*(N == 0x10 ? page1 : page2)[op];                                                               \
    } else if constexpr (P == 0 && !defined_on_page0(N)) {                                                  \
        goto undefined_opcode;                                                                              \
    } else {                                                                                                \
        execute<P, N>(c);                                                                                   \
        if constexpr (ends_burst(P, N)) {                                                                   \
            if constexpr (How == Run::Until)                                                                \
                --remaining;                                                                                \
            goto done;                                                                                      \
        }                                                                                                   \
        MO6_NEXT;                                                                                           \
    }

// Runs from cpu_state and frame_cycles, the first instruction whatever the
// cycle count and its address, and writes them back at the end. Returns the
// instructions Until ran (at most count); Burst counts nothing.
template <Run How>
std::uint32_t run_loop(std::uint32_t target, [[maybe_unused]] std::uint32_t count,
                       [[maybe_unused]] const StopMap* stops)
{
    static constexpr const void* page0[256] = {MO6_HEX256(MO6_LABEL_ADDRESS, 0)};
    static constexpr const void* page1[256] = {MO6_HEX256(MO6_LABEL_ADDRESS, 1)};
    static constexpr const void* page2[256] = {MO6_HEX256(MO6_LABEL_ADDRESS, 2)};
    [[maybe_unused]] std::uint32_t remaining = count;
    Core c = load_core();
    std::uint32_t op = fetch8(c);
    goto* page0[op];

    MO6_HEX256(MO6_OPCODE, 0)
    MO6_HEX256(MO6_OPCODE, 1)
    MO6_HEX256(MO6_OPCODE, 2)

undefined_opcode:
    if (const Handler extra = extra_opcodes[op]) {
        store_core(c);
        extra();
        c = load_core();
    }
    MO6_NEXT;

done:
    store_core(c);
    if constexpr (How == Run::Until)
        return count - remaining;
    else
        return 0;
}

#undef MO6_HEX16
#undef MO6_HEX256
#undef MO6_LABEL_ADDRESS
#undef MO6_NEXT
#undef MO6_OPCODE
