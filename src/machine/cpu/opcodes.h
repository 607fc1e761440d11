#pragma once
// The 6809 instruction set, written once: for each of the three opcode pages
// (no prefix, prefix 0x10, prefix 0x11) every defined opcode with its
// mnemonic, addressing mode and cycle count. The debugger's disassembler
// builds its mnemonic table from it, mo6asm assembles from it and the
// processor's dispatch (cpu/dispatch.cpp) is generated from it.
//
// The mode is a letter, the one the debugger's listing uses:
//   '-' inherent          'i' 8-bit immediate    'I' 16-bit immediate
//   'd' direct            'e' extended           'x' indexed (post-byte)
//   'o' 8-bit relative    'O' 16-bit relative
//   'r' register pair (TFR, EXG)                 'R' register list (PSH, PUL)
//
// The cycles are the data sheet's count of the whole instruction, prefix
// included. For the indexed forms it is the base count, to which the
// post-byte adds its own; PSH and PUL add one per byte moved, a taken long
// conditional branch one, and RTI of a whole frame nine.
//
// The debugger's listing shows every opcode by this mnemonic and mode. The
// two emulator traps (0x01, 0x02) are not part of the set.
#include <array>
#include <cstdint>

struct OpcodeInfo {
    const char* mnemonic = nullptr; // nullptr: undefined opcode
    char mode = 0;
    std::uint8_t cycles = 0;
};

struct OpcodeRow {
    std::uint8_t code;
    OpcodeInfo info;
};

constexpr OpcodeRow op(std::uint8_t code, const char* mnemonic, char mode, std::uint8_t cycles)
{
    return {code, {mnemonic, mode, cycles}};
}

// The prefix byte of each page.
constexpr std::array<std::uint8_t, 3> opcode_prefix = {0x00, 0x10, 0x11};

constexpr OpcodeRow page0_rows[] = {
    // 0x00: direct read-modify-write
    op(0x00, "NEG", 'd', 6), op(0x03, "COM", 'd', 6), op(0x04, "LSR", 'd', 6), op(0x06, "ROR", 'd', 6),
    op(0x07, "ASR", 'd', 6), op(0x08, "ASL", 'd', 6), op(0x09, "ROL", 'd', 6), op(0x0A, "DEC", 'd', 6),
    op(0x0C, "INC", 'd', 6), op(0x0D, "TST", 'd', 6), op(0x0E, "JMP", 'd', 3), op(0x0F, "CLR", 'd', 6),
    // 0x10
    op(0x12, "NOP", '-', 2), op(0x13, "SYNC", '-', 4), op(0x16, "LBRA", 'O', 5), op(0x17, "LBSR", 'O', 9),
    op(0x19, "DAA", '-', 2), op(0x1A, "ORCC", 'i', 3), op(0x1C, "ANDCC", 'i', 3),
    op(0x1D, "SEX", '-', 2), op(0x1E, "EXG", 'r', 8), op(0x1F, "TFR", 'r', 6),
    // 0x20: short branches
    op(0x20, "BRA", 'o', 3), op(0x21, "BRN", 'o', 3), op(0x22, "BHI", 'o', 3), op(0x23, "BLS", 'o', 3),
    op(0x24, "BCC", 'o', 3), op(0x25, "BCS", 'o', 3), op(0x26, "BNE", 'o', 3), op(0x27, "BEQ", 'o', 3),
    op(0x28, "BVC", 'o', 3), op(0x29, "BVS", 'o', 3), op(0x2A, "BPL", 'o', 3), op(0x2B, "BMI", 'o', 3),
    op(0x2C, "BGE", 'o', 3), op(0x2D, "BLT", 'o', 3), op(0x2E, "BGT", 'o', 3), op(0x2F, "BLE", 'o', 3),
    // 0x30
    op(0x30, "LEAX", 'x', 4), op(0x31, "LEAY", 'x', 4), op(0x32, "LEAS", 'x', 4), op(0x33, "LEAU", 'x', 4),
    op(0x34, "PSHS", 'R', 5), op(0x35, "PULS", 'R', 5), op(0x36, "PSHU", 'R', 5), op(0x37, "PULU", 'R', 5),
    op(0x39, "RTS", '-', 5), op(0x3A, "ABX", '-', 3), op(0x3B, "RTI", '-', 6), op(0x3C, "CWAI", 'i', 20),
    op(0x3D, "MUL", '-', 11), op(0x3F, "SWI", '-', 19),
    // 0x40: accumulator A
    op(0x40, "NEGA", '-', 2), op(0x43, "COMA", '-', 2), op(0x44, "LSRA", '-', 2), op(0x46, "RORA", '-', 2),
    op(0x47, "ASRA", '-', 2), op(0x48, "ASLA", '-', 2), op(0x49, "ROLA", '-', 2), op(0x4A, "DECA", '-', 2),
    op(0x4C, "INCA", '-', 2), op(0x4D, "TSTA", '-', 2), op(0x4F, "CLRA", '-', 2),
    // 0x50: accumulator B
    op(0x50, "NEGB", '-', 2), op(0x53, "COMB", '-', 2), op(0x54, "LSRB", '-', 2), op(0x56, "RORB", '-', 2),
    op(0x57, "ASRB", '-', 2), op(0x58, "ASLB", '-', 2), op(0x59, "ROLB", '-', 2), op(0x5A, "DECB", '-', 2),
    op(0x5C, "INCB", '-', 2), op(0x5D, "TSTB", '-', 2), op(0x5F, "CLRB", '-', 2),
    // 0x60: indexed read-modify-write
    op(0x60, "NEG", 'x', 6), op(0x63, "COM", 'x', 6), op(0x64, "LSR", 'x', 6), op(0x66, "ROR", 'x', 6),
    op(0x67, "ASR", 'x', 6), op(0x68, "ASL", 'x', 6), op(0x69, "ROL", 'x', 6), op(0x6A, "DEC", 'x', 6),
    op(0x6C, "INC", 'x', 6), op(0x6D, "TST", 'x', 6), op(0x6E, "JMP", 'x', 3), op(0x6F, "CLR", 'x', 6),
    // 0x70: extended read-modify-write
    op(0x70, "NEG", 'e', 7), op(0x73, "COM", 'e', 7), op(0x74, "LSR", 'e', 7), op(0x76, "ROR", 'e', 7),
    op(0x77, "ASR", 'e', 7), op(0x78, "ASL", 'e', 7), op(0x79, "ROL", 'e', 7), op(0x7A, "DEC", 'e', 7),
    op(0x7C, "INC", 'e', 7), op(0x7D, "TST", 'e', 7), op(0x7E, "JMP", 'e', 4), op(0x7F, "CLR", 'e', 7),
    // 0x80: A and 16-bit, immediate
    op(0x80, "SUBA", 'i', 2), op(0x81, "CMPA", 'i', 2), op(0x82, "SBCA", 'i', 2), op(0x83, "SUBD", 'I', 4),
    op(0x84, "ANDA", 'i', 2), op(0x85, "BITA", 'i', 2), op(0x86, "LDA", 'i', 2), op(0x88, "EORA", 'i', 2),
    op(0x89, "ADCA", 'i', 2), op(0x8A, "ORA", 'i', 2), op(0x8B, "ADDA", 'i', 2), op(0x8C, "CMPX", 'I', 4),
    op(0x8D, "BSR", 'o', 7), op(0x8E, "LDX", 'I', 3),
    // 0x90: direct
    op(0x90, "SUBA", 'd', 4), op(0x91, "CMPA", 'd', 4), op(0x92, "SBCA", 'd', 4), op(0x93, "SUBD", 'd', 6),
    op(0x94, "ANDA", 'd', 4), op(0x95, "BITA", 'd', 4), op(0x96, "LDA", 'd', 4), op(0x97, "STA", 'd', 4),
    op(0x98, "EORA", 'd', 4), op(0x99, "ADCA", 'd', 4), op(0x9A, "ORA", 'd', 4), op(0x9B, "ADDA", 'd', 4),
    op(0x9C, "CMPX", 'd', 6), op(0x9D, "JSR", 'd', 7), op(0x9E, "LDX", 'd', 5), op(0x9F, "STX", 'd', 5),
    // 0xA0: indexed
    op(0xA0, "SUBA", 'x', 4), op(0xA1, "CMPA", 'x', 4), op(0xA2, "SBCA", 'x', 4), op(0xA3, "SUBD", 'x', 6),
    op(0xA4, "ANDA", 'x', 4), op(0xA5, "BITA", 'x', 4), op(0xA6, "LDA", 'x', 4), op(0xA7, "STA", 'x', 4),
    op(0xA8, "EORA", 'x', 4), op(0xA9, "ADCA", 'x', 4), op(0xAA, "ORA", 'x', 4), op(0xAB, "ADDA", 'x', 4),
    op(0xAC, "CMPX", 'x', 6), op(0xAD, "JSR", 'x', 7), op(0xAE, "LDX", 'x', 5), op(0xAF, "STX", 'x', 5),
    // 0xB0: extended
    op(0xB0, "SUBA", 'e', 5), op(0xB1, "CMPA", 'e', 5), op(0xB2, "SBCA", 'e', 5), op(0xB3, "SUBD", 'e', 7),
    op(0xB4, "ANDA", 'e', 5), op(0xB5, "BITA", 'e', 5), op(0xB6, "LDA", 'e', 5), op(0xB7, "STA", 'e', 5),
    op(0xB8, "EORA", 'e', 5), op(0xB9, "ADCA", 'e', 5), op(0xBA, "ORA", 'e', 5), op(0xBB, "ADDA", 'e', 5),
    op(0xBC, "CMPX", 'e', 7), op(0xBD, "JSR", 'e', 8), op(0xBE, "LDX", 'e', 6), op(0xBF, "STX", 'e', 6),
    // 0xC0: B and 16-bit, immediate
    op(0xC0, "SUBB", 'i', 2), op(0xC1, "CMPB", 'i', 2), op(0xC2, "SBCB", 'i', 2), op(0xC3, "ADDD", 'I', 4),
    op(0xC4, "ANDB", 'i', 2), op(0xC5, "BITB", 'i', 2), op(0xC6, "LDB", 'i', 2), op(0xC8, "EORB", 'i', 2),
    op(0xC9, "ADCB", 'i', 2), op(0xCA, "ORB", 'i', 2), op(0xCB, "ADDB", 'i', 2), op(0xCC, "LDD", 'I', 3),
    op(0xCE, "LDU", 'I', 3),
    // 0xD0: direct
    op(0xD0, "SUBB", 'd', 4), op(0xD1, "CMPB", 'd', 4), op(0xD2, "SBCB", 'd', 4), op(0xD3, "ADDD", 'd', 6),
    op(0xD4, "ANDB", 'd', 4), op(0xD5, "BITB", 'd', 4), op(0xD6, "LDB", 'd', 4), op(0xD7, "STB", 'd', 4),
    op(0xD8, "EORB", 'd', 4), op(0xD9, "ADCB", 'd', 4), op(0xDA, "ORB", 'd', 4), op(0xDB, "ADDB", 'd', 4),
    op(0xDC, "LDD", 'd', 5), op(0xDD, "STD", 'd', 5), op(0xDE, "LDU", 'd', 5), op(0xDF, "STU", 'd', 5),
    // 0xE0: indexed
    op(0xE0, "SUBB", 'x', 4), op(0xE1, "CMPB", 'x', 4), op(0xE2, "SBCB", 'x', 4), op(0xE3, "ADDD", 'x', 6),
    op(0xE4, "ANDB", 'x', 4), op(0xE5, "BITB", 'x', 4), op(0xE6, "LDB", 'x', 4), op(0xE7, "STB", 'x', 4),
    op(0xE8, "EORB", 'x', 4), op(0xE9, "ADCB", 'x', 4), op(0xEA, "ORB", 'x', 4), op(0xEB, "ADDB", 'x', 4),
    op(0xEC, "LDD", 'x', 5), op(0xED, "STD", 'x', 5), op(0xEE, "LDU", 'x', 5), op(0xEF, "STU", 'x', 5),
    // 0xF0: extended
    op(0xF0, "SUBB", 'e', 5), op(0xF1, "CMPB", 'e', 5), op(0xF2, "SBCB", 'e', 5), op(0xF3, "ADDD", 'e', 7),
    op(0xF4, "ANDB", 'e', 5), op(0xF5, "BITB", 'e', 5), op(0xF6, "LDB", 'e', 5), op(0xF7, "STB", 'e', 5),
    op(0xF8, "EORB", 'e', 5), op(0xF9, "ADCB", 'e', 5), op(0xFA, "ORB", 'e', 5), op(0xFB, "ADDB", 'e', 5),
    op(0xFC, "LDD", 'e', 6), op(0xFD, "STD", 'e', 6), op(0xFE, "LDU", 'e', 6), op(0xFF, "STU", 'e', 6),
};

constexpr OpcodeRow page1_rows[] = {
    // 0x20: long conditional branches (LBRA and LBSR are unprefixed)
    op(0x21, "LBRN", 'O', 5), op(0x22, "LBHI", 'O', 5), op(0x23, "LBLS", 'O', 5), op(0x24, "LBCC", 'O', 5),
    op(0x25, "LBCS", 'O', 5), op(0x26, "LBNE", 'O', 5), op(0x27, "LBEQ", 'O', 5), op(0x28, "LBVC", 'O', 5),
    op(0x29, "LBVS", 'O', 5), op(0x2A, "LBPL", 'O', 5), op(0x2B, "LBMI", 'O', 5), op(0x2C, "LBGE", 'O', 5),
    op(0x2D, "LBLT", 'O', 5), op(0x2E, "LBGT", 'O', 5), op(0x2F, "LBLE", 'O', 5),
    // 0x30
    op(0x3F, "SWI2", '-', 20),
    // 0x80..0xF0: D, Y and S
    op(0x83, "CMPD", 'I', 5), op(0x8C, "CMPY", 'I', 5), op(0x8E, "LDY", 'I', 4),
    op(0x93, "CMPD", 'd', 7), op(0x9C, "CMPY", 'd', 7), op(0x9E, "LDY", 'd', 6), op(0x9F, "STY", 'd', 6),
    op(0xA3, "CMPD", 'x', 7), op(0xAC, "CMPY", 'x', 7), op(0xAE, "LDY", 'x', 6), op(0xAF, "STY", 'x', 6),
    op(0xB3, "CMPD", 'e', 8), op(0xBC, "CMPY", 'e', 8), op(0xBE, "LDY", 'e', 7), op(0xBF, "STY", 'e', 7),
    op(0xCE, "LDS", 'I', 4), op(0xDE, "LDS", 'd', 6), op(0xDF, "STS", 'd', 6),
    op(0xEE, "LDS", 'x', 6), op(0xEF, "STS", 'x', 6), op(0xFE, "LDS", 'e', 7), op(0xFF, "STS", 'e', 7),
};

constexpr OpcodeRow page2_rows[] = {
    op(0x3F, "SWI3", '-', 20),
    // 0x80..0xB0: U and S
    op(0x83, "CMPU", 'I', 5), op(0x8C, "CMPS", 'I', 5), op(0x93, "CMPU", 'd', 7), op(0x9C, "CMPS", 'd', 7),
    op(0xA3, "CMPU", 'x', 7), op(0xAC, "CMPS", 'x', 7), op(0xB3, "CMPU", 'e', 8), op(0xBC, "CMPS", 'e', 8),
};

using OpcodePage = std::array<OpcodeInfo, 256>;

template <std::size_t N>
constexpr OpcodePage make_opcode_page(const OpcodeRow (&rows)[N])
{
    OpcodePage page{};
    for (const OpcodeRow& row : rows)
        page[row.code] = row.info;
    return page;
}

// Indexed by page (0 no prefix, 1 prefix 0x10, 2 prefix 0x11), then by the
// opcode byte after the prefix.
constexpr std::array<OpcodePage, 3> opcode_pages = {
    make_opcode_page(page0_rows), make_opcode_page(page1_rows), make_opcode_page(page2_rows)};

// One way to assemble a mnemonic: the page, opcode byte and mode of one row.
struct OpcodeForm {
    int page;
    std::uint8_t code;
    char mode;
};

// Rows are written in opcode order, so a repeated or misplaced code stands out.
template <std::size_t N>
constexpr bool rows_in_order(const OpcodeRow (&rows)[N])
{
    for (std::size_t k = 1; k < N; ++k)
        if (rows[k].code <= rows[k - 1].code)
            return false;
    return true;
}
static_assert(rows_in_order(page0_rows) && rows_in_order(page1_rows) && rows_in_order(page2_rows));
static_assert(opcode_pages[0][0x86].mode == 'i');
static_assert(opcode_pages[1][0xCE].mnemonic[2] == 'S');
static_assert(opcode_pages[0][0x01].mnemonic == nullptr);
