#pragma once
// The 6809 instruction set, written once: for each of the three opcode pages
// (no prefix, prefix 0x10, prefix 0x11) every defined opcode with its
// mnemonic and addressing mode. The debugger's disassembler builds its
// mnemonic table from it and mo6asm assembles from it.
//
// The mode is a letter, the one the debugger's listing uses:
//   '-' inherent          'i' 8-bit immediate    'I' 16-bit immediate
//   'd' direct            'e' extended           'x' indexed (post-byte)
//   'o' 8-bit relative    'O' 16-bit relative
//   'r' register pair (TFR, EXG)                 'R' register list (PSH, PUL)
//
// The debugger's listing shows every opcode by this mnemonic and mode.
// SYNC, SWI2 and SWI3 are part of the set though this machine's processor
// passes over them; the two emulator traps (0x01, 0x02) are not.
#include <array>
#include <cstdint>

struct OpcodeInfo {
    const char* mnemonic = nullptr; // nullptr: undefined opcode
    char mode = 0;
};

struct OpcodeRow {
    std::uint8_t code;
    OpcodeInfo info;
};

constexpr OpcodeRow op(std::uint8_t code, const char* mnemonic, char mode)
{
    return {code, {mnemonic, mode}};
}

// The prefix byte of each page.
constexpr std::array<std::uint8_t, 3> opcode_prefix = {0x00, 0x10, 0x11};

constexpr OpcodeRow page0_rows[] = {
    // 0x00: direct read-modify-write
    op(0x00, "NEG", 'd'), op(0x03, "COM", 'd'), op(0x04, "LSR", 'd'), op(0x06, "ROR", 'd'),
    op(0x07, "ASR", 'd'), op(0x08, "ASL", 'd'), op(0x09, "ROL", 'd'), op(0x0A, "DEC", 'd'),
    op(0x0C, "INC", 'd'), op(0x0D, "TST", 'd'), op(0x0E, "JMP", 'd'), op(0x0F, "CLR", 'd'),
    // 0x10
    op(0x12, "NOP", '-'), op(0x13, "SYNC", '-'), op(0x16, "LBRA", 'O'), op(0x17, "LBSR", 'O'),
    op(0x19, "DAA", '-'), op(0x1A, "ORCC", 'i'), op(0x1C, "ANDCC", 'i'),
    op(0x1D, "SEX", '-'), op(0x1E, "EXG", 'r'), op(0x1F, "TFR", 'r'),
    // 0x20: short branches
    op(0x20, "BRA", 'o'), op(0x21, "BRN", 'o'), op(0x22, "BHI", 'o'), op(0x23, "BLS", 'o'),
    op(0x24, "BCC", 'o'), op(0x25, "BCS", 'o'), op(0x26, "BNE", 'o'), op(0x27, "BEQ", 'o'),
    op(0x28, "BVC", 'o'), op(0x29, "BVS", 'o'), op(0x2A, "BPL", 'o'), op(0x2B, "BMI", 'o'),
    op(0x2C, "BGE", 'o'), op(0x2D, "BLT", 'o'), op(0x2E, "BGT", 'o'), op(0x2F, "BLE", 'o'),
    // 0x30
    op(0x30, "LEAX", 'x'), op(0x31, "LEAY", 'x'), op(0x32, "LEAS", 'x'), op(0x33, "LEAU", 'x'),
    op(0x34, "PSHS", 'R'), op(0x35, "PULS", 'R'), op(0x36, "PSHU", 'R'), op(0x37, "PULU", 'R'),
    op(0x39, "RTS", '-'), op(0x3A, "ABX", '-'), op(0x3B, "RTI", '-'), op(0x3C, "CWAI", 'i'),
    op(0x3D, "MUL", '-'), op(0x3F, "SWI", '-'),
    // 0x40: accumulator A
    op(0x40, "NEGA", '-'), op(0x43, "COMA", '-'), op(0x44, "LSRA", '-'), op(0x46, "RORA", '-'),
    op(0x47, "ASRA", '-'), op(0x48, "ASLA", '-'), op(0x49, "ROLA", '-'), op(0x4A, "DECA", '-'),
    op(0x4C, "INCA", '-'), op(0x4D, "TSTA", '-'), op(0x4F, "CLRA", '-'),
    // 0x50: accumulator B
    op(0x50, "NEGB", '-'), op(0x53, "COMB", '-'), op(0x54, "LSRB", '-'), op(0x56, "RORB", '-'),
    op(0x57, "ASRB", '-'), op(0x58, "ASLB", '-'), op(0x59, "ROLB", '-'), op(0x5A, "DECB", '-'),
    op(0x5C, "INCB", '-'), op(0x5D, "TSTB", '-'), op(0x5F, "CLRB", '-'),
    // 0x60: indexed read-modify-write
    op(0x60, "NEG", 'x'), op(0x63, "COM", 'x'), op(0x64, "LSR", 'x'), op(0x66, "ROR", 'x'),
    op(0x67, "ASR", 'x'), op(0x68, "ASL", 'x'), op(0x69, "ROL", 'x'), op(0x6A, "DEC", 'x'),
    op(0x6C, "INC", 'x'), op(0x6D, "TST", 'x'), op(0x6E, "JMP", 'x'), op(0x6F, "CLR", 'x'),
    // 0x70: extended read-modify-write
    op(0x70, "NEG", 'e'), op(0x73, "COM", 'e'), op(0x74, "LSR", 'e'), op(0x76, "ROR", 'e'),
    op(0x77, "ASR", 'e'), op(0x78, "ASL", 'e'), op(0x79, "ROL", 'e'), op(0x7A, "DEC", 'e'),
    op(0x7C, "INC", 'e'), op(0x7D, "TST", 'e'), op(0x7E, "JMP", 'e'), op(0x7F, "CLR", 'e'),
    // 0x80: A and 16-bit, immediate
    op(0x80, "SUBA", 'i'), op(0x81, "CMPA", 'i'), op(0x82, "SBCA", 'i'), op(0x83, "SUBD", 'I'),
    op(0x84, "ANDA", 'i'), op(0x85, "BITA", 'i'), op(0x86, "LDA", 'i'), op(0x88, "EORA", 'i'),
    op(0x89, "ADCA", 'i'), op(0x8A, "ORA", 'i'), op(0x8B, "ADDA", 'i'), op(0x8C, "CMPX", 'I'),
    op(0x8D, "BSR", 'o'), op(0x8E, "LDX", 'I'),
    // 0x90: direct
    op(0x90, "SUBA", 'd'), op(0x91, "CMPA", 'd'), op(0x92, "SBCA", 'd'), op(0x93, "SUBD", 'd'),
    op(0x94, "ANDA", 'd'), op(0x95, "BITA", 'd'), op(0x96, "LDA", 'd'), op(0x97, "STA", 'd'),
    op(0x98, "EORA", 'd'), op(0x99, "ADCA", 'd'), op(0x9A, "ORA", 'd'), op(0x9B, "ADDA", 'd'),
    op(0x9C, "CMPX", 'd'), op(0x9D, "JSR", 'd'), op(0x9E, "LDX", 'd'), op(0x9F, "STX", 'd'),
    // 0xA0: indexed
    op(0xA0, "SUBA", 'x'), op(0xA1, "CMPA", 'x'), op(0xA2, "SBCA", 'x'), op(0xA3, "SUBD", 'x'),
    op(0xA4, "ANDA", 'x'), op(0xA5, "BITA", 'x'), op(0xA6, "LDA", 'x'), op(0xA7, "STA", 'x'),
    op(0xA8, "EORA", 'x'), op(0xA9, "ADCA", 'x'), op(0xAA, "ORA", 'x'), op(0xAB, "ADDA", 'x'),
    op(0xAC, "CMPX", 'x'), op(0xAD, "JSR", 'x'), op(0xAE, "LDX", 'x'), op(0xAF, "STX", 'x'),
    // 0xB0: extended
    op(0xB0, "SUBA", 'e'), op(0xB1, "CMPA", 'e'), op(0xB2, "SBCA", 'e'), op(0xB3, "SUBD", 'e'),
    op(0xB4, "ANDA", 'e'), op(0xB5, "BITA", 'e'), op(0xB6, "LDA", 'e'), op(0xB7, "STA", 'e'),
    op(0xB8, "EORA", 'e'), op(0xB9, "ADCA", 'e'), op(0xBA, "ORA", 'e'), op(0xBB, "ADDA", 'e'),
    op(0xBC, "CMPX", 'e'), op(0xBD, "JSR", 'e'), op(0xBE, "LDX", 'e'), op(0xBF, "STX", 'e'),
    // 0xC0: B and 16-bit, immediate
    op(0xC0, "SUBB", 'i'), op(0xC1, "CMPB", 'i'), op(0xC2, "SBCB", 'i'), op(0xC3, "ADDD", 'I'),
    op(0xC4, "ANDB", 'i'), op(0xC5, "BITB", 'i'), op(0xC6, "LDB", 'i'), op(0xC8, "EORB", 'i'),
    op(0xC9, "ADCB", 'i'), op(0xCA, "ORB", 'i'), op(0xCB, "ADDB", 'i'), op(0xCC, "LDD", 'I'),
    op(0xCE, "LDU", 'I'),
    // 0xD0: direct
    op(0xD0, "SUBB", 'd'), op(0xD1, "CMPB", 'd'), op(0xD2, "SBCB", 'd'), op(0xD3, "ADDD", 'd'),
    op(0xD4, "ANDB", 'd'), op(0xD5, "BITB", 'd'), op(0xD6, "LDB", 'd'), op(0xD7, "STB", 'd'),
    op(0xD8, "EORB", 'd'), op(0xD9, "ADCB", 'd'), op(0xDA, "ORB", 'd'), op(0xDB, "ADDB", 'd'),
    op(0xDC, "LDD", 'd'), op(0xDD, "STD", 'd'), op(0xDE, "LDU", 'd'), op(0xDF, "STU", 'd'),
    // 0xE0: indexed
    op(0xE0, "SUBB", 'x'), op(0xE1, "CMPB", 'x'), op(0xE2, "SBCB", 'x'), op(0xE3, "ADDD", 'x'),
    op(0xE4, "ANDB", 'x'), op(0xE5, "BITB", 'x'), op(0xE6, "LDB", 'x'), op(0xE7, "STB", 'x'),
    op(0xE8, "EORB", 'x'), op(0xE9, "ADCB", 'x'), op(0xEA, "ORB", 'x'), op(0xEB, "ADDB", 'x'),
    op(0xEC, "LDD", 'x'), op(0xED, "STD", 'x'), op(0xEE, "LDU", 'x'), op(0xEF, "STU", 'x'),
    // 0xF0: extended
    op(0xF0, "SUBB", 'e'), op(0xF1, "CMPB", 'e'), op(0xF2, "SBCB", 'e'), op(0xF3, "ADDD", 'e'),
    op(0xF4, "ANDB", 'e'), op(0xF5, "BITB", 'e'), op(0xF6, "LDB", 'e'), op(0xF7, "STB", 'e'),
    op(0xF8, "EORB", 'e'), op(0xF9, "ADCB", 'e'), op(0xFA, "ORB", 'e'), op(0xFB, "ADDB", 'e'),
    op(0xFC, "LDD", 'e'), op(0xFD, "STD", 'e'), op(0xFE, "LDU", 'e'), op(0xFF, "STU", 'e'),
};

constexpr OpcodeRow page1_rows[] = {
    // 0x20: long conditional branches (LBRA and LBSR are unprefixed)
    op(0x21, "LBRN", 'O'), op(0x22, "LBHI", 'O'), op(0x23, "LBLS", 'O'), op(0x24, "LBCC", 'O'),
    op(0x25, "LBCS", 'O'), op(0x26, "LBNE", 'O'), op(0x27, "LBEQ", 'O'), op(0x28, "LBVC", 'O'),
    op(0x29, "LBVS", 'O'), op(0x2A, "LBPL", 'O'), op(0x2B, "LBMI", 'O'), op(0x2C, "LBGE", 'O'),
    op(0x2D, "LBLT", 'O'), op(0x2E, "LBGT", 'O'), op(0x2F, "LBLE", 'O'),
    // 0x30
    op(0x3F, "SWI2", '-'),
    // 0x80..0xF0: D, Y and S
    op(0x83, "CMPD", 'I'), op(0x8C, "CMPY", 'I'), op(0x8E, "LDY", 'I'),
    op(0x93, "CMPD", 'd'), op(0x9C, "CMPY", 'd'), op(0x9E, "LDY", 'd'), op(0x9F, "STY", 'd'),
    op(0xA3, "CMPD", 'x'), op(0xAC, "CMPY", 'x'), op(0xAE, "LDY", 'x'), op(0xAF, "STY", 'x'),
    op(0xB3, "CMPD", 'e'), op(0xBC, "CMPY", 'e'), op(0xBE, "LDY", 'e'), op(0xBF, "STY", 'e'),
    op(0xCE, "LDS", 'I'), op(0xDE, "LDS", 'd'), op(0xDF, "STS", 'd'),
    op(0xEE, "LDS", 'x'), op(0xEF, "STS", 'x'), op(0xFE, "LDS", 'e'), op(0xFF, "STS", 'e'),
};

constexpr OpcodeRow page2_rows[] = {
    op(0x3F, "SWI3", '-'),
    // 0x80..0xB0: U and S
    op(0x83, "CMPU", 'I'), op(0x8C, "CMPS", 'I'), op(0x93, "CMPU", 'd'), op(0x9C, "CMPS", 'd'),
    op(0xA3, "CMPU", 'x'), op(0xAC, "CMPS", 'x'), op(0xB3, "CMPU", 'e'), op(0xBC, "CMPS", 'e'),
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
