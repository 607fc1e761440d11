#pragma once
// What an opcode does, read from its row of the instruction set (opcodes.h)
// when the dispatch is compiled: the operation named by the mnemonic, the
// register its last letter names, the mode and the cycle count.
#include <string_view>

#include "cpu/addressing.h"
#include "cpu/opcodes.h"

enum class Op {
    Undefined,
    // accumulator-memory, A or B
    Sub8, Cmp8, Sbc8, And8, Bit8, Ld8, Eor8, Adc8, Or8, Add8, St8,
    // read-modify-write, on A, B or memory
    Neg, Com, Lsr, Ror, Asr, Asl, Rol, Dec, Inc, Tst, Clr,
    // 16-bit, on D, X, Y, U or S
    Sub16, Add16, Cmp16, Ld16, St16, Lea,
    Mul, Sex, Abx, Daa,
    Branch, LongBranch, Lbra, Bsr, Lbsr, Jmp, Jsr, Rts,
    Pshs, Pshu, Puls, Pulu, Tfr, Exg, Orcc, Andcc, Cwai, Swi, Rti, Nop,
    Swi2, Swi3, Sync,
};

struct Instruction {
    Op op = Op::Undefined;
    char reg = 0;    // 'A', 'B', 'D', 'X', 'Y', 'U', 'S'; 0 for memory or none
    Mode mode = Mode::Inherent;
    int condition = 0;  // branches: the Cond in opcode order
    std::uint32_t cycles = 0;
};

namespace decoding {

struct Name {
    std::string_view text;
    Op op;
};

// Whole mnemonics, tried first: several end in a letter that names a
// register elsewhere (DAA, PSHS, RTS, ABX).
constexpr Name whole_names[] = {
    {"ABX", Op::Abx},   {"BSR", Op::Bsr},     {"CWAI", Op::Cwai}, {"DAA", Op::Daa},   {"EXG", Op::Exg},
    {"JMP", Op::Jmp},   {"JSR", Op::Jsr},     {"LBRA", Op::Lbra}, {"LBSR", Op::Lbsr}, {"MUL", Op::Mul},
    {"NOP", Op::Nop},   {"ORCC", Op::Orcc},   {"ANDCC", Op::Andcc}, {"PSHS", Op::Pshs}, {"PSHU", Op::Pshu},
    {"PULS", Op::Puls}, {"PULU", Op::Pulu},   {"RTI", Op::Rti},   {"RTS", Op::Rts},   {"SEX", Op::Sex},
    {"SWI", Op::Swi},   {"SWI2", Op::Swi2},   {"SWI3", Op::Swi3}, {"SYNC", Op::Sync}, {"TFR", Op::Tfr},
};

// Read-modify-write operations: alone on memory, with A or B on an accumulator.
constexpr Name modify_names[] = {
    {"NEG", Op::Neg}, {"COM", Op::Com}, {"LSR", Op::Lsr}, {"ROR", Op::Ror}, {"ASR", Op::Asr}, {"ASL", Op::Asl},
    {"ROL", Op::Rol}, {"DEC", Op::Dec}, {"INC", Op::Inc}, {"TST", Op::Tst}, {"CLR", Op::Clr},
};

// Operations followed by their register's letter; 8-bit with A or B.
constexpr Name register_names[] = {
    {"SUB", Op::Sub8}, {"CMP", Op::Cmp8}, {"SBC", Op::Sbc8}, {"AND", Op::And8}, {"BIT", Op::Bit8},
    {"LD", Op::Ld8},   {"EOR", Op::Eor8}, {"ADC", Op::Adc8}, {"OR", Op::Or8},   {"ADD", Op::Add8},
    {"ST", Op::St8},   {"LEA", Op::Lea},
};

constexpr std::string_view conditions[] = {"RA", "RN", "HI", "LS", "CC", "CS", "NE", "EQ",
                                           "VC", "VS", "PL", "MI", "GE", "LT", "GT", "LE"};

constexpr int condition_of(std::string_view s)
{
    for (int n = 0; n < 16; ++n)
        if (conditions[n] == s)
            return n;
    return -1;
}

constexpr Op wide(Op op)
{
    switch (op) {
    case Op::Sub8: return Op::Sub16;
    case Op::Add8: return Op::Add16;
    case Op::Cmp8: return Op::Cmp16;
    case Op::Ld8: return Op::Ld16;
    case Op::St8: return Op::St16;
    case Op::Lea: return Op::Lea;
    default: return Op::Undefined;
    }
}

}  // namespace decoding

constexpr Instruction decode(const OpcodeInfo& info)
{
    using namespace decoding;
    Instruction in;
    if (!info.mnemonic)
        return in;
    const std::string_view m = info.mnemonic;
    in.mode = mode_of(info.mode);
    in.cycles = info.cycles;
    for (const Name& n : whole_names)
        if (n.text == m) {
            in.op = n.op;
            return in;
        }
    if (m.size() > 2 && m.substr(0, 2) == "LB" && condition_of(m.substr(2)) >= 0) {
        in.op = Op::LongBranch;
        in.condition = condition_of(m.substr(2));
        return in;
    }
    if (m.size() > 1 && m[0] == 'B' && condition_of(m.substr(1)) >= 0) {
        in.op = Op::Branch;
        in.condition = condition_of(m.substr(1));
        return in;
    }
    const std::string_view base = m.substr(0, m.size() - 1);
    const char last = m.back();
    for (const Name& n : modify_names) {
        if (n.text == m) {
            in.op = n.op;
            return in;
        }
        if (n.text == base && (last == 'A' || last == 'B')) {
            in.op = n.op;
            in.reg = last;
            return in;
        }
    }
    for (const Name& n : register_names)
        if (n.text == base) {
            in.reg = last;
            in.op = (last == 'A' || last == 'B') && n.op != Op::Lea ? n.op : wide(n.op);
            return in;
        }
    return in;
}

// Every row of the table names an operation the decoder knows.
constexpr bool every_row_decodes()
{
    for (const OpcodePage& page : opcode_pages)
        for (const OpcodeInfo& info : page)
            if (info.mnemonic && decode(info).op == Op::Undefined)
                return false;
    return true;
}
static_assert(every_row_decodes());
static_assert(decode(opcode_pages[0][0xA7]).op == Op::St8 && decode(opcode_pages[0][0xA7]).reg == 'A');
static_assert(decode(opcode_pages[0][0x8A]).op == Op::Or8 && decode(opcode_pages[0][0x06]).op == Op::Ror);
static_assert(decode(opcode_pages[1][0x2E]).op == Op::LongBranch && decode(opcode_pages[1][0x2E]).condition == 14);
