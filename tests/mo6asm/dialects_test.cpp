// Source lines as the common 6809 assemblers read them: with no dialect
// the Motorola reading and a warning where another reading gives other
// bytes; with --dialect, that assembler's reading. Then a small program of
// each dialect, checked against its listing and the disassembler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler.h"
#include "debugger/disassembler.h"
#include "app/console.h"
#include "support.h"

namespace {

struct Line {
    std::optional<Dialect> dialect;
    const char* source;              // assembled after " ORG $2000"
    std::vector<std::uint8_t> bytes; // from the lowest to the highest byte
    const char* message = "";        // the first error, else the first warning
};

constexpr auto motorola = Dialect::motorola, as9 = Dialect::as9, a09 = Dialect::a09, lwasm = Dialect::lwasm,
               asm6809 = Dialect::asm6809;
constexpr std::optional<Dialect> none;

#define BLANKS_WARNING(line, short_reading, long_reading)                                                       \
    "t.asm:" line ": warning: two readings: operand '" short_reading "' (assembled), or '" long_reading         \
    "' where blanks may stand in operands (--operand-blanks or a --dialect decides)"

const Line lines[] = {
    // Lines that once gave other bytes without a word.
    {none, " FCC \"AB\"CD", {}, "t.asm:2: text after the closing \": 'CD'"},
    {none, " FCC /AB/,13\n FCC /AB/ comment", {0x41, 0x42, 0x0D, 0x41, 0x42}},
    {none, " FCB \"AB\"CD", {}, "t.asm:2: bad expression at '\"AB\"CD'"},
    {none, " FCC \"A\\tB\"", {0x41, 0x5C, 0x74, 0x42},
     "t.asm:2: warning: two readings: \"A\\tB\" is taken as written; with C escapes (PRAGMA cescapes, --dialect "
     "asm6809) its bytes differ"},
    {none, " FCC \"C:\\\\\"", {0x43, 0x3A, 0x5C, 0x5C},
     "t.asm:2: warning: two readings: \"C:\\\\\" is taken as written; with C escapes (PRAGMA cescapes, --dialect "
     "asm6809) its bytes differ"},
    {asm6809, " FCC \"A\\tB\\x41\\101\\0\\\"\"", {0x41, 0x09, 0x42, 0x41, 0x41, 0x00, 0x22}},
    {asm6809, " FCC \"AB\" , 13", {0x41, 0x42, 0x0D}},
    {lwasm, " FCC \"A\\tB\"", {0x41, 0x5C, 0x74, 0x42}}, // lwasm reads escapes only under its pragma
    {lwasm, " PRAGMA cescapes\n FCN \"A\\tB\"", {0x41, 0x09, 0x42, 0x00}},
    {lwasm, "*PRAGMA cescapes,nosuchthing\n FCC \"\\n\"", {0x0A}},
    {none, "X EQU 2\n IF X = 2\n FCB 1\n ENDIF\n IF X <> 2\n FCB 2\n ENDIF\n IF X == 2 comment\n FCB 3\n ENDIF",
     {0x01, 0x03}},
    {none, "X EQU 2\n IF X > 1 && X < 3\n FCB 1\n ENDIF\n IF X >= 3 || X <= 1\n FCB 2\n ENDIF", {0x01}},
    {none, " STD intbuf +2\nintbuf RMB 4", {0xFD, 0x20, 0x03}, BLANKS_WARNING("2", "intbuf", "intbuf +2")},
    {asm6809, " STD intbuf +2\nintbuf RMB 4", {0xFD, 0x20, 0x05}},
    {none, "N EQU 4\n LDA #N  *4 IS THE SIZE", {0x86, 0x04}, BLANKS_WARNING("3", "#N", "#N  *4")},
    {none, " LDX #BUFFER *X+ walks the line\nBUFFER RMB 1", {0x8E, 0x20, 0x03}}, // the other reading is no operand
    {none, " LDA #1 ;*4", {0x86, 0x01}},                                      // ';' decides
    {none, " FCB 1 +2\n FDB 1 +2", {0x01, 0x00, 0x01}, BLANKS_WARNING("2", "1", "1 +2")},
    {none, " FCB 1 two\n FDB 1 the end", {0x01, 0x00, 0x01}},
    {none, " FDB 2+3*4", {0x00, 0x0E},
     "t.asm:2: warning: two readings: '2+3*4' is 14 with precedence, 20 left to right; taken with precedence "
     "(--left-to-right or a --dialect decides)"},
    {none, " FDB (2+3)*4,2*3+4,2+(3*4)", {0x00, 0x14, 0x00, 0x0A, 0x00, 0x0E}}, // one reading each
    {motorola, " FDB 2+3*4", {0x00, 0x0E}},
    {as9, " FDB 2+3*4", {0x00, 0x14}},
    {lwasm, " FDB 2+3*4", {0x00, 0x0E}},
    {none, " LDA 0,X\n LDA [0,X]\n LDA ,X\n LDA [,X]\n LDA 0,X+", {0xA6, 0x00, 0xA6, 0x98, 0x00, 0xA6, 0x84, 0xA6, 0x94, 0xA6, 0x80}},
    {none, "Z EQU 0\n LDA Z,Y\n LDA <<0,U\n LDA <0,S", {0xA6, 0x20, 0xA6, 0x40, 0xA6, 0xE8, 0x00}},
    {asm6809, "Z EQU 0\n LDA 0,X\n LDA [Z,X]\n LDA <0,X", {0xA6, 0x84, 0xA6, 0x94, 0xA6, 0x88, 0x00}},
    {lwasm, "Z EQU 0\n LDA 0,X\n LDA [0,X]\n LDA Z,X\n LDA [Z,X]", {0xA6, 0x00, 0xA6, 0x98, 0x00, 0xA6, 0x84, 0xA6, 0x94}},
    {lwasm, " PRAGMA noindex0tonone\nZ EQU 0\n LDA Z,X", {0xA6, 0x00}},
    // Blanks after a comma continue the operand in every dialect.
    {none, " FILL $FF, 3\n FCB 203, 187, 184\n FCB 9, \" PRIMITIVE\"",
     {0xFF, 0xFF, 0xFF, 0xCB, 0xBB, 0xB8, 0x09, 0x20, 0x50, 0x52, 0x49, 0x4D, 0x49, 0x54, 0x49, 0x56, 0x45}},
    {lwasm, " FDB 1,  2 comment", {0x00, 0x01, 0x00, 0x02}},
    // .name is an ordinary name, whatever stands between definition and use.
    {none, ".CION EQU 20\nlab NOP\n JSR [.CION]\n LDA .CION+1", {0x12, 0xAD, 0x9F, 0x00, 0x14, 0x96, 0x15}},

    // n,PC: the offset n, or PC-relative.
    {none, "here LDA here,PC", {0xA6, 0x8D, 0x20, 0x00}},
    {as9, "here LDA here,PC", {0xA6, 0x8C, 0xFD}},
    {asm6809, "here LDA here,PC", {0xA6, 0x8C, 0xFD}},
    {lwasm, "here LDA here,PC", {0xA6, 0x8D, 0x20, 0x00}},
    {lwasm, " PRAGMA pcaspcr\nhere LDA here,PC", {0xA6, 0x8C, 0xFD}},
    // Forward references: the long form, or (asm6809) the shortest once known;
    // asm6809 assumes no direct page before SETDP.
    {none, " LDA fwd,X\n LEAY buf,PCR\n LDA fwd\nfwd EQU 2\nbuf FCB 1",
     {0xA6, 0x89, 0x00, 0x02, 0x31, 0x8D, 0x00, 0x03, 0xB6, 0x00, 0x02, 0x01}},
    {asm6809, " LDA fwd,X\n LEAY buf,PCR\n LDA fwd\nfwd EQU 2\nbuf FCB 1",
     {0xA6, 0x02, 0x31, 0x8C, 0x03, 0xB6, 0x00, 0x02, 0x01}},
    {asm6809, " SETDP 0\n LDA fwd\nfwd EQU 2", {0x96, 0x02}},
    // Undefined names in conditions.
    {none, " IF nowhere\n ENDIF", {}, "t.asm:2: undefined symbol 'nowhere'"},
    {asm6809, " IF nowhere\n FCB 1\n ELSIF 1\n FCB 2\n ELSE\n FCB 3\n ENDIF", {0x02}},
    {lwasm, " PRAGMA condundefzero\n IFEQ nowhere\n FCB 1\n ENDC", {0x01}},
    {none, " IF 0\n FCB 1\n ELSIF 0\n FCB 2\n ELSIF 1\n FCB 3\n ELSIF 1\n FCB 4\n ELSE\n FCB 5\n ENDIF", {0x03}},
    {none, " IF 0\n IF 1\n FCB 1\n ELSIF 1\n FCB 2\n ENDIF\n ENDIF\n FCB 3", {0x03}},
    {none, " IF 1\n ELSE\n ELSIF 1\n ENDIF", {}, "t.asm:4: ELSIF after ELSE"},
    // 8-bit values out of range.
    {none, " LDA #$123", {}, "t.asm:2: value $123 too large for 8 bits"},
    {as9, " LDA #$123\n FCB 300\n FILL -129,1", {0x86, 0x23, 0x2C, 0x7F},
     "t.asm:2: warning: value $123 too large for 8 bits: assembled as its low byte $23"},
    // Local labels.
    {none, "a NOP\n@x NOP\nb@ NOP", {}, "t.asm:4: bad label"},
    {lwasm, "a NOP\nx@ NOP\nb NOP\nx@ NOP\n BRA x@\n BRA @y\n@y NOP\nz? NOP\nw$ BRA z?",
     {0x12, 0x12, 0x12, 0x12, 0x20, 0xFD, 0x20, 0x00, 0x12, 0x12, 0x20, 0xFD}},
    {lwasm, "a NOP\nx@ NOP\n\n BRA x@", {}, "t.asm:5: undefined symbol 'x@'"}, // a blank line ends the block
    {lwasm, " PRAGMA nodollarlocal\na NOP\nw$ NOP\nb BRA w$", {0x12, 0x12, 0x20, 0xFD}},
    {a09, "1 NOP\n BRA 1B\n BRA 1F\n1 NOP\n BRA 1b", {0x12, 0x20, 0xFD, 0x20, 0x00, 0x12, 0x20, 0xFD}},
    {a09, " BRA 1B", {}, "t.asm:2: undefined symbol '1B'"},
    {asm6809, "! NOP\n BRA <\n BRA >\n! NOP", {0x12, 0x20, 0xFD, 0x20, 0x00, 0x12}},
    {none, "1 NOP", {}, "t.asm:2: bad label"},
    // A dialect named in the source.
    {none, " OPT DIALECT=asm6809\n LDA 0,X\n FCB 1 + 2", {0xA6, 0x84, 0x03}},
    {none, " OPT DIALECT=masm", {}, "t.asm:2: unknown dialect 'masm'"},
    // Directives and forms of other assemblers.
    {none, " LIB absent.inc", {}, "t.asm:2: cannot open include file 'absent.inc': No such file or directory"},
    {none, " FCS \"AB\"\n FCN /AB/\n .BYTE 1,2\n .WORD $1234", {0x41, 0xC2, 0x41, 0x42, 0x00, 0x01, 0x02, 0x12, 0x34}},
    {none, " PRAGMA cescapes\n FCC \"\\n\"", {0x0A}},
    {none, " PRAGMA nosuchpragma\n NOP", {0x12}, "t.asm:2: warning: unknown pragma 'nosuchpragma' ignored"},
    {none, " PUT $3000\nhere NOP\n FDB here\n ORG $2100\n FCB 1", {0x01}}, // the lowest range is checked below
    {none, " ORG $3000\n PHASE $C000\nhere BRA here\n FDB here\n DEPHASE\nnext FDB next",
     {0x20, 0xFE, 0xC0, 0x00, 0x30, 0x04}},
    {none, "m MACRO \\1,\\2\n FCB \\2,\\1\n ENDM\n m 1,2", {0x02, 0x01}},
    {none, "m MACRO\n FCB {16},\\9,{10},\\{11}\n ENDM\n m 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", {16, 9, 10, 11}},
    {none, "m MACRO\n FCB \\*\n ENDM\n m 1,2,3", {0x01, 0x02, 0x03}},
    {none, "m MACRO\n ENDM\n m 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", {}, "t.asm:4: too many arguments for macro 'M'"},
    {none, " LSR", {}, "t.asm:2: missing operand"},
    {as9, " LSR\n ROL", {0x04, 0x00, 0x09, 0x00}, "t.asm:2: warning: LSR without operand: assembled as LSR <$00"},
    {as9, " LEAX", {}, "t.asm:2: missing operand"},
    {none, "A EQU 1\nA EQU 1\nB NOP\nB EQU $2000", {0x12}},
    {none, "A EQU 1\nA EQU 2", {}, "t.asm:3: symbol 'A' defined twice"},
};

} // namespace

TEST(Mo6asmDialects, EachLineGivesItsBytesOrMessage)
{
    for (const Line& line : lines) {
        AssembleOptions options;
        options.dialect = line.dialect;
        const Assembly a = assemble_source(" ORG $2000\n" + std::string(line.source) + "\n", "t.asm", options);
        const std::string message = !a.errors.empty() ? a.errors.front()
                                    : !a.warnings.empty() ? a.warnings.front()
                                                          : "";
        const char* name = line.dialect ? dialect_name(*line.dialect) : "(none)";
        EXPECT_EQ(message, line.message) << name << ": " << line.source;
        if (!a.ok())
            continue;
        std::vector<std::uint8_t> bytes;
        if (!a.ranges.empty())
            bytes.assign(a.bytes.begin() + a.ranges.front().begin, a.bytes.begin() + a.ranges.front().end);
        EXPECT_EQ(bytes, line.bytes) << name << ": " << line.source;
    }
}

TEST(Mo6asmDialects, PutPlacesCodeElsewhereAssembledForWhereItRuns)
{
    const Assembly a = assemble_source(" ORG $2000\n PUT $3000\nhere BRA here\n FDB here\n ORG $2100\n FCB 1\n");
    ASSERT_TRUE(a.ok()) << a.errors[0];
    ASSERT_EQ(a.ranges.size(), 2u);
    EXPECT_EQ(a.ranges[1].begin, 0x3000u);
    EXPECT_EQ(std::vector<std::uint8_t>(a.bytes.begin() + 0x3000, a.bytes.begin() + 0x3004),
              (std::vector<std::uint8_t>{0x20, 0xFE, 0x20, 0x00}));
    EXPECT_EQ(a.symbols.at("here"), 0x2000);
    EXPECT_EQ(a.bytes[0x2100], 0x01);
}

TEST(Mo6asmDialects, NamesAndOptionsOfTheDialects)
{
    for (Dialect d : dialects)
        EXPECT_EQ(dialect_named(dialect_name(d)), d);
    EXPECT_EQ(dialect_named("LWASM"), Dialect::lwasm);
    EXPECT_FALSE(dialect_named("gas"));
    // An option that decides one reading silences its warning.
    AssembleOptions ltr;
    ltr.left_to_right = true;
    const Assembly a = assemble_source(" ORG $2000\n FDB 2+3*4\n", "t.asm", ltr);
    EXPECT_TRUE(a.warnings.empty()) << a.warnings[0];
    EXPECT_EQ(a.bytes[0x2001], 20);
}

namespace {

struct Program {
    Dialect dialect;
    const char* file;
    std::uint16_t begin, end; // the code the disassembler lists
    std::vector<std::string> listed;
    std::size_t warnings;
};

std::vector<std::string> disassembly(const Assembly& a, std::uint16_t begin, std::uint16_t end)
{
    fresh_machine();
    poke(begin, std::vector<std::uint8_t>(a.bytes.begin() + begin, a.bytes.begin() + end));
    std::vector<std::string> listed;
    for (disasm_cursor = begin; disasm_cursor < end;) {
        console_reset();
        console_goto(1, 1);
        disassemble_line();
        listed.push_back(console_line(1));
    }
    return listed;
}

} // namespace

TEST(Mo6asmDialects, EachDialectsProgramMatchesItsListingAndTheDisassembler)
{
    const Program programs[] = {
        {Dialect::motorola, "motorola.asm", 0x6000, 0x601B,
         {"6000 8E    LDX  #601B", "6003 C6    LDB  #08", "6005 A6    LDA  0,X", "6007 AB    ADDA [0,X]",
          "600A A7    STA  ,X+", "600C 5A    DECB", "600D 26    BNE  >6005", "600F A6    LDA  2,PC",
          "6012 31    LEAY 5,PC", "6016 AD    JSR  [4]", "601A 39    RTS"},
         0},
        {Dialect::as9, "as9.asm", 0x6100, 0x610B,
         {"6100 86    LDA  #14", "6102 C6    LDB  #FF", "6104 04    LSR  .00", "6106 AE    LDX  fd,PC",
          "6109 4F    CLRA", "610A 39    RTS"},
         2},
        {Dialect::a09, "a09.asm", 0x6200, 0x6210,
         {"6200 C6    LDB  #03", "6202 5A    DECB", "6203 26    BNE  >6202", "6205 20    BRA  >6208",
          "6207 12    NOP", "6208 8E    LDX  #1234", "620B 30    LEAX -1,X", "620D 26    BNE  >620B",
          "620F 39    RTS"},
         0},
        {Dialect::lwasm, "lwasm.asm", 0x6300, 0x6317,
         {"6300 8E    LDX  #6317", "6303 A6    LDA  ,X", "6305 27    BEQ  >630F", "6307 A7    STA  0,Y",
          "6309 30    LEAX 1,X", "630B 31    LEAY 1,Y", "630D 20    BRA  >6303", "630F 39    RTS",
          "6310 5F    CLRB", "6311 5C    INCB", "6312 C1    CMPB #0A", "6314 26    BNE  >6311", "6316 39    RTS"},
         0},
        {Dialect::asm6809, "asm6809.asm", 0x6403, 0x6417,
         {"6403 8E    LDX  #6401", "6406 A6    LDA  ,X", "6408 4A    DECA", "6409 26    BNE  >6408",
          "640B C6    LDB  #07", "640D 20    BRA  >6410", "640F 12    NOP", "6410 31    LEAY ed,PC",
          "6413 30    LEAX 1,PC", "6416 39    RTS"},
         0},
    };
    for (const Program& program : programs) {
        const std::string path = std::string(MO6ASM_SOURCE_DIR) + "/dialects/" + program.file;
        AssembleOptions options;
        options.dialect = program.dialect;
        const Assembly a = assemble_file(path, options);
        ASSERT_TRUE(a.ok()) << program.file << ": " << a.errors[0];
        EXPECT_EQ(a.warnings.size(), program.warnings) << program.file;
        // Every listed byte is the image's byte at its address.
        for (const ListingLine& line : a.listing)
            for (std::size_t k = 0; k < line.bytes.size(); ++k)
                EXPECT_EQ(a.bytes[line.address + k], line.bytes[k]) << program.file << ":" << line.line;
        EXPECT_EQ(disassembly(a, program.begin, program.end), program.listed) << program.file;
        // What sets the dialect apart: read without it, the program fails or gives other bytes.
        AssembleOptions other;
        other.dialect = program.dialect == Dialect::motorola ? Dialect::asm6809 : Dialect::motorola;
        const Assembly b = assemble_file(path, other);
        EXPECT_TRUE(!b.ok() || b.bytes != a.bytes) << program.file;
    }
}
