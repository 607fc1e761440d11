#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "assembled.h"
#include "cpu/cpu_state.h"
#include "debugger/disassembler.h"
#include "app/console.h"
#include "debugger/symbols.h"
#include "video/palette.h"
#include "support.h"

// Lists one instruction at `address` on a clean console; returns its text.
static std::string list_one(std::uint16_t address)
{
    console_reset();
    console_goto(1, 1);
    disasm_cursor = address;
    disassemble_line();
    return console_line(1);
}

struct ListingCase {
    std::vector<std::uint8_t> bytes;
    std::uint16_t address;
    const char* text;
    int consumed;
};

TEST(Disassembler, ListsEachModeInTheLineShape)
{
    const ListingCase cases[] = {
        {{0x86, 0x12}, 0xF000, "F000 86    LDA  #12", 2},
        {{0x10, 0x00}, 0x2000, "2000 10 00 ILL", 2},
        {{0x02}, 0x2000, "2000 02    ILL", 1},
        {{0x13, 0x86}, 0x2000, "2000 13    SYNC", 1},
        {{0x19, 0x86}, 0x2000, "2000 19    DAA", 1},
        {{0x3C, 0xEF}, 0x2000, "2000 3C    CWAI #EF", 2},
        {{0x10, 0x3F}, 0x2000, "2000 10 3F SWI2", 2},
        {{0x11, 0x3F}, 0x2000, "2000 11 3F SWI3", 2},
        {{0x1C, 0xEF}, 0x2000, "2000 1C    ANDCC #EF", 2},  // the one name longer than its field
        {{0x1A, 0x50}, 0x2000, "2000 1A    ORCC #50", 2},
        {{0x3F, 0x0C}, 0x2000, "2000 3F    SWI", 1},        // the next byte is the next instruction
        {{0x12}, 0x2000, "2000 12    NOP", 1},
        {{0x10, 0x8E, 0x12, 0x34}, 0x2000, "2000 10 8E LDY  #1234", 4},
        {{0x11, 0x83, 0xAB, 0xCD}, 0x2000, "2000 11 83 CMPU #ABCD", 4},
        {{0x96, 0x20}, 0x2000, "2000 96    LDA  .20", 2},
        {{0xB7, 0xA7, 0xC0}, 0x2000, "2000 B7    STA  >A7C0", 3},
        {{0x20, 0xFE}, 0x1000, "1000 20    BRA  >1000", 2},
        {{0x20, 0xF0}, 0x0000, "0000 20    BRA  >FFF2", 2},
        {{0x8D, 0x7F}, 0x1000, "1000 8D    BSR  >1081", 2},
        {{0x16, 0xFF, 0xFD}, 0x3000, "3000 16    LBRA >3000", 3},
        {{0x10, 0x27, 0x80, 0x00}, 0x1000, "1000 10 27 LBEQ >9004", 4},
        {{0x17, 0x00, 0x10}, 0xFFF0, "FFF0 17    LBSR >0003", 3},
        {{0x34, 0xFF}, 0x2000, "2000 34    PSHS PC,U,Y,X,DP,B,A,CC", 2},
        {{0x35, 0xFF}, 0x2000, "2000 35    PULS CC,A,B,DP,X,Y,U,PC", 2},
        {{0x36, 0xFF}, 0x2000, "2000 36    PSHU PC,S,Y,X,DP,B,A,CC", 2},
        {{0x36, 0x40}, 0x2000, "2000 36    PSHU S", 2},
        {{0x37, 0x06}, 0x2000, "2000 37    PULU A,B", 2},
        {{0x34, 0x00}, 0x2000, "2000 34    PSHS", 2},
        {{0x1F, 0x89}, 0x2000, "2000 1F    TFR  A,B", 2},
        {{0x1E, 0x6A}, 0x2000, "2000 1E    EXG  ,CC", 2},
        {{0x1F, 0x5B}, 0x2000, "2000 1F    TFR  PC,DP", 2},
        // Indexed post-bytes, through LDA (0xA6).
        {{0xA6, 0x00}, 0x2000, "2000 A6    LDA  0,X", 2},
        {{0xA6, 0x0F}, 0x2000, "2000 A6    LDA  f,X", 2},
        {{0xA6, 0x10}, 0x2000, "2000 A6    LDA  -10,X", 2},
        {{0xA6, 0x3F}, 0x2000, "2000 A6    LDA  -1,Y", 2},
        {{0xA6, 0x84}, 0x2000, "2000 A6    LDA  ,X", 2},
        {{0xA6, 0xA4}, 0x2000, "2000 A6    LDA  ,Y", 2},
        {{0xA6, 0xC0}, 0x2000, "2000 A6    LDA  ,U+", 2},
        {{0xA6, 0xE1}, 0x2000, "2000 A6    LDA  ,S++", 2},
        {{0xA6, 0x82}, 0x2000, "2000 A6    LDA  ,-X", 2},
        {{0xA6, 0xA3}, 0x2000, "2000 A6    LDA  ,--Y", 2},
        {{0xA6, 0xC5}, 0x2000, "2000 A6    LDA  B,U", 2},
        {{0xA6, 0xE6}, 0x2000, "2000 A6    LDA  A,S", 2},
        {{0xA6, 0x88, 0xF0}, 0x2000, "2000 A6    LDA  f0,X", 3},
        {{0xA6, 0xC9, 0x12, 0x34}, 0x2000, "2000 A6    LDA  1234,U", 4},
        {{0xA6, 0x8B}, 0x2000, "2000 A6    LDA  D,X", 2},
        {{0xA6, 0x8C, 0x05}, 0x2000, "2000 A6    LDA  5,PC", 3},
        {{0xA6, 0xED, 0x00, 0x80}, 0x2000, "2000 A6    LDA  80,PC", 4},
        {{0xA6, 0xB1}, 0x2000, "2000 A6    LDA  [,Y++]", 2},
        {{0xA6, 0xD3}, 0x2000, "2000 A6    LDA  [,--U]", 2},
        {{0xA6, 0xF4}, 0x2000, "2000 A6    LDA  [,S]", 2},
        {{0xA6, 0x95}, 0x2000, "2000 A6    LDA  [B,X]", 2},
        {{0xA6, 0x96}, 0x2000, "2000 A6    LDA  [A,X]", 2},
        {{0xA6, 0x98, 0x7F}, 0x2000, "2000 A6    LDA  [7f,X]", 3},
        {{0xA6, 0xB9, 0x01, 0x00}, 0x2000, "2000 A6    LDA  [100,Y]", 4},
        {{0xA6, 0x9B}, 0x2000, "2000 A6    LDA  [D,X]", 2},
        {{0xA6, 0x9C, 0x05}, 0x2000, "2000 A6    LDA  [5,PC]", 3},
        {{0xA6, 0xBD, 0xFF, 0xFE}, 0x2000, "2000 A6    LDA  [fffe,PC]", 4},
        {{0xA6, 0x9F, 0x12, 0x34}, 0x2000, "2000 A6    LDA  [1234]", 4},
        {{0xA6, 0xFF, 0x12, 0x34}, 0x2000, "2000 A6    LDA  [1234]", 4},
        {{0xA6, 0x87}, 0x2000, "2000 A6    LDA  Illegal !", 2},
        {{0xA6, 0x90, 0x12}, 0x2000, "2000 A6    LDA  Illegal !", 2},
        {{0x10, 0xAE, 0x9F, 0xFF, 0xFE}, 0x2000, "2000 10 AE LDY  [fffe]", 5},
    };
    for (const ListingCase& c : cases) {
        fresh_machine();
        poke(c.address, c.bytes);
        EXPECT_EQ(list_one(c.address), c.text);
        EXPECT_EQ(disasm_cursor, static_cast<std::uint16_t>(c.address + c.consumed)) << c.text;
    }
}

TEST(Disassembler, ListingWrapsPastFFFF)
{
    fresh_machine();
    poke(0xFFFF, {0x12});
    poke(0x0000, {0x86, 0x55});
    console_reset();
    disasm_cursor = 0xFFFF;
    console_goto(1, 1);
    disassemble_line();
    console_goto(1, 2);
    disassemble_line();
    EXPECT_EQ(console_line(1), "FFFF 12    NOP");
    EXPECT_EQ(console_line(2), "0000 86    LDA  #55");
    EXPECT_EQ(disasm_cursor, 0x0002);

    // An operand that straddles the end of memory is read from 0x0000 on.
    poke(0xFFFE, {0xCC, 0xAB});
    poke(0x0000, {0xCD});
    EXPECT_EQ(list_one(0xFFFE), "FFFE CC    LDD  #ABCD");
    EXPECT_EQ(disasm_cursor, 0x0001);
}

TEST(Disassembler, PrintsAtTheCursorWithoutLineEnd)
{
    fresh_machine();
    poke(0x4000, {0x12, 0x39});
    console_reset();
    disasm_cursor = 0x4000;
    console_goto(40, 3);
    disassemble_line();
    EXPECT_EQ(console_line(3), std::string(39, ' ') + "4000 12    NOP");
    EXPECT_EQ(console.row, 3);
}

TEST(Disassembler, TableNamesEveryInstructionByItsMnemonic)
{
    fresh_machine();
    auto text = [](int page, int code) { return std::string(mnemonic_table[page][code].name.data()); };
    EXPECT_EQ(text(0, 0x86), "LDA");
    EXPECT_EQ(mnemonic_table[0][0x86].mode, 'i');
    EXPECT_EQ(text(0, 0x1C), "ANDCC");
    EXPECT_EQ(mnemonic_table[0][0x1C].mode, 'i');
    EXPECT_EQ(text(0, 0x3C), "CWAI");
    EXPECT_EQ(mnemonic_table[0][0x3C].mode, 'i');
    for (const auto& [page, code, name] : {std::tuple{0, 0x13, "SYNC"}, {0, 0x19, "DAA"}, {0, 0x3F, "SWI"},
                                           {1, 0x3F, "SWI2"}, {2, 0x3F, "SWI3"}}) {
        EXPECT_EQ(text(page, code), name);
        EXPECT_EQ(mnemonic_table[page][code].mode, '-') << name;
    }
    for (int code : {0x01, 0x02, 0x87, 0xCF}) {
        EXPECT_EQ(text(0, code), "ILL") << code;
        EXPECT_EQ(mnemonic_table[0][code].mode, 0) << code;
    }

    // Exactly these unprefixed codes have "ILL" entries: the undefined ones,
    // the two traps and the two prefixes (never looked up there).
    const std::set<int> ill = {0x01, 0x02, 0x05, 0x0B, 0x10, 0x11, 0x14, 0x15, 0x18, 0x1B, 0x38,
                               0x3E, 0x41, 0x42, 0x45, 0x4B, 0x4E, 0x51, 0x52, 0x55, 0x5B, 0x5E, 0x61,
                               0x62, 0x65, 0x6B, 0x71, 0x72, 0x75, 0x7B, 0x87, 0x8F, 0xC7, 0xCD, 0xCF};
    int listed[3] = {0, 0, 0};
    for (int page = 0; page < 3; ++page)
        for (int code = 0; code < 256; ++code) {
            const bool defined = mnemonic_table[page][code].mode != 0;
            EXPECT_EQ(defined, text(page, code) != "ILL") << page << " " << code;
            if (page == 0) {
                EXPECT_EQ(defined, !ill.contains(code)) << code;
            }
            listed[page] += defined;
        }
    EXPECT_EQ(listed[1], 15 + 1 + 22); // long conditional branches, SWI2, the D, Y and S forms
    EXPECT_EQ(listed[2], 1 + 8);       // SWI3, the U and S compares
    for (int code = 0x21; code <= 0x2F; ++code)
        EXPECT_EQ(text(1, code)[0], 'L') << code;
}

TEST(Disassembler, ReadsThroughTheProcessorsReadPath)
{
    // 0xA7DA is the palette data port: each read moves the gate array's
    // palette pointer on, exactly once per byte listed.
    fresh_machine();
    palette_state.pointer = 4;
    poke(0xA7D9, {0x86});
    list_one(0xA7D9);
    EXPECT_EQ(disasm_cursor, 0xA7DB);
    EXPECT_EQ(palette_state.pointer, 5);
    list_one(0xA7DA);
    EXPECT_EQ(palette_state.pointer, 6);
}

TEST(Disassembler, ListsAnAssembledRoutineLineByLine)
{
    fresh_machine();
    poke(0x3000, assemble_code("loop LDA ,X+\n STA $A7C1\n LEAY [8,U]\n CMPX #$4000\n LBNE loop\n"
                               " PULS A,B,PC\n",
                               0x3000));
    const char* expected[] = {"3000 A6    LDA  ,X+", "3002 B7    STA  >A7C1", "3005 31    LEAY [8,U]",
                              "3008 8C    CMPX #4000", "300B 10 26 LBNE >3000", "300F 35    PULS A,B,PC"};
    console_reset();
    disasm_cursor = 0x3000;
    for (int row = 1; row <= 6; ++row) {
        console_goto(1, row);
        disassemble_line();
        EXPECT_EQ(console_line(row), expected[row - 1]);
    }
    EXPECT_EQ(disasm_cursor, 0x3011);
}

// With symbols loaded, address operands read by name: extended, direct (by
// the processor's direct page), relative and [address]; immediates and
// indexed offsets stay numbers, and an address with no name stays hex.
TEST(Disassembler, OperandsByNameWithSymbols)
{
    fresh_machine();
    symbols.list = {{"print", 0xF00C, true}, {"loop", 0x2000, true}, {"PRB", 0xA7C1, false},
                    {"counter", 0x2080, true}, {"vector", 0x3000, true}};
    cpu_state.DP = 0x20;
    const ListingCase cases[] = {
        {{0xBD, 0xF0, 0x0C}, 0x2010, "2010 BD    JSR  print", 3},
        {{0xB7, 0xA7, 0xC1}, 0x2010, "2010 B7    STA  PRB", 3},
        {{0xB7, 0xA7, 0xC0}, 0x2010, "2010 B7    STA  >A7C0", 3},
        {{0x96, 0x80}, 0x2010, "2010 96    LDA  <counter", 2},
        {{0x96, 0x81}, 0x2010, "2010 96    LDA  .81", 2},
        {{0x26, 0xEE}, 0x2010, "2010 26    BNE  loop", 2},
        {{0x10, 0x26, 0xFF, 0xEA}, 0x2012, "2012 10 26 LBNE loop", 4},
        {{0xAD, 0x9F, 0x30, 0x00}, 0x2010, "2010 AD    JSR  [vector]", 4},
        {{0x8E, 0x20, 0x00}, 0x2010, "2010 8E    LDX  #2000", 3},
    };
    for (const ListingCase& c : cases) {
        poke(c.address, c.bytes);
        EXPECT_EQ(list_one(c.address), c.text);
        EXPECT_EQ(disasm_cursor, static_cast<std::uint16_t>(c.address + c.consumed)) << c.text;
    }
    symbols = SymbolTable{};
}
