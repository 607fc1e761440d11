// The processor's run loop: one function per way of running (a burst up to a
// cycle target, the same through CWAI, one instruction), each dispatching by
// computed goto over 768 labels, one per opcode of the three pages. Each
// label's code is generated from the opcode's row of the instruction set
// (cpu/decode.h reads it) and ends in the next opcode's fetch and jump, so
// the indirect jumps are spread over the handlers instead of one shared
// branch, and nothing is called on the common paths.
#include "cpu/control.h"
#include "cpu/data_16bit.h"
#include "cpu/data_8bit.h"
#include "cpu/decode.h"
#include "cpu/execute.h"
#include "cpu/system.h"

std::array<Handler, 256> extra_opcodes{};

namespace {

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

enum class Run { Burst, Through, Step };

#define HEX16(M, P, h)                                                                                      \
    M(P, 0x##h##0) M(P, 0x##h##1) M(P, 0x##h##2) M(P, 0x##h##3) M(P, 0x##h##4) M(P, 0x##h##5)             \
    M(P, 0x##h##6) M(P, 0x##h##7) M(P, 0x##h##8) M(P, 0x##h##9) M(P, 0x##h##A) M(P, 0x##h##B)             \
    M(P, 0x##h##C) M(P, 0x##h##D) M(P, 0x##h##E) M(P, 0x##h##F)
#define HEX256(M, P)                                                                                        \
    HEX16(M, P, 0) HEX16(M, P, 1) HEX16(M, P, 2) HEX16(M, P, 3) HEX16(M, P, 4) HEX16(M, P, 5)             \
    HEX16(M, P, 6) HEX16(M, P, 7) HEX16(M, P, 8) HEX16(M, P, 9) HEX16(M, P, A) HEX16(M, P, B)             \
    HEX16(M, P, C) HEX16(M, P, D) HEX16(M, P, E) HEX16(M, P, F)
#define LABEL_ADDRESS(P, N) &&op_##P##_##N,

// The fetch of the next opcode and the jump to its label, or the end of
// the run: a burst ends at its target, a step after one instruction.
#define NEXT                                                                                                \
    do {                                                                                                    \
        if constexpr (How == Run::Step)                                                                     \
            goto done;                                                                                      \
        if (c.cycles >= target)                                                                             \
            goto done;                                                                                      \
        op = fetch8(c);                                                                                     \
        goto* page0[op];                                                                                    \
    } while (0)

// Page 0's prefixes go on to their page's table; its undefined codes run
// what extra_opcodes holds for them. CWAI and SYNC end a burst.
#define OPCODE(P, N)                                                                                        \
    op_##P##_##N:                                                                                           \
    if constexpr (P == 0 && (N == 0x10 || N == 0x11)) {                                                     \
        op = fetch8(c);                                                                                     \
        goto*(N == 0x10 ? page1 : page2)[op];                                                               \
    } else if constexpr (P == 0 && !defined_on_page0(N)) {                                                  \
        goto undefined_opcode;                                                                              \
    } else {                                                                                                \
        execute<P, N>(c);                                                                                   \
        if constexpr (How == Run::Burst && ends_burst(P, N))                                                \
            goto done;                                                                                      \
        NEXT;                                                                                               \
    }

template <Run How>
void run(std::uint32_t target)
{
    static constexpr const void* page0[256] = {HEX256(LABEL_ADDRESS, 0)};
    static constexpr const void* page1[256] = {HEX256(LABEL_ADDRESS, 1)};
    static constexpr const void* page2[256] = {HEX256(LABEL_ADDRESS, 2)};
    if (How == Run::Burst && frame_state.stop_flag)
        return;
    if (How != Run::Step && frame_cycles >= target)
        return;
    Core c = load_core();
    std::uint32_t op = fetch8(c);
    goto* page0[op];

    HEX256(OPCODE, 0)
    HEX256(OPCODE, 1)
    HEX256(OPCODE, 2)

undefined_opcode:
    if (const Handler extra = extra_opcodes[op]) {
        store_core(c);
        extra();
        c = load_core();
    }
    NEXT;

done:
    store_core(c);
}

}  // namespace

void cpu_burst(std::uint32_t target) { run<Run::Burst>(target); }
void cpu_run_through(std::uint32_t target) { run<Run::Through>(target); }
void execute_instruction() { run<Run::Step>(0); }
