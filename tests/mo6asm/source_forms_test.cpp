// Source lines as authors of Motorola-style 6809 sources write them, each
// with the bytes it must give or the message it must draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler.h"

namespace {

struct Form {
    const char* source;              // assembled after " ORG $2000"
    std::vector<std::uint8_t> bytes; // from the lowest to the highest byte
    const char* message = "";        // the first error, else the first warning
    AssembleOptions options = {};
};

AssembleOptions blanks()
{
    AssembleOptions o;
    o.operand_blanks = true;
    return o;
}

AssembleOptions left_to_right()
{
    AssembleOptions o;
    o.left_to_right = true;
    return o;
}

const Form forms[] = {
    // The operand field ends at the first blank: the comment is never code.
    // Where blanks in operands would read the comment as code, to other
    // bytes, a warning says so.
    {"N EQU 4\n LDA #N  *4 IS THE SIZE", {0x86, 0x04}, "t.asm:3: warning: two readings: operand '#N' (assembled), or '#N  *4' where blanks may stand in operands (--operand-blanks or a --dialect decides)"},
    {" LDA #1 +2 plus two", {0x86, 0x01}, "t.asm:2: warning: two readings: operand '#1' (assembled), or '#1 +2' where blanks may stand in operands (--operand-blanks or a --dialect decides)"},
    {" LDX #T -1 MARKS THE END\nT EQU $1234", {0x8E, 0x12, 0x34}, "t.asm:2: warning: two readings: operand '#T' (assembled), or '#T -1' where blanks may stand in operands (--operand-blanks or a --dialect decides)"},
    {" FCB 1,2 ,3 three", {0x01, 0x02}, "t.asm:2: warning: two readings: operand '1,2' (assembled), or '1,2 ,3' where blanks may stand in operands (--operand-blanks or a --dialect decides)"},
    {" LDA 1,X +1", {0xA6, 0x01}},
    {" LDA #1;comment", {0x86, 0x01}},
    {" FCB \"a b\",0 string with a blank", {0x61, 0x20, 0x62, 0x00}},
    {" LDA (1 + 2)", {}, "t.asm:2: missing )"},
    // ... unless the source asks for blanks inside operands.
    {" LDA #1 + 2 * 3 comment", {0x86, 0x07},
     "t.asm:2: warning: two readings: '1 + 2 * 3' is 7 with precedence, 9 left to right; taken with precedence "
     "(--left-to-right or a --dialect decides)",
     blanks()},
    {" EXG d , x", {0x1E, 0x01}, "", blanks()},
    {" FCB 1, 2,3", {0x01, 0x02, 0x03}, "", blanks()},
    // A blank is a character constant after a quote.
    {" CMPA #' ", {0x81, 0x20}},
    {" CMPA #'  ; blank", {0x81, 0x20}},
    {" FCB ' ,'A", {0x20, 0x41}},
    {" FCB ' ,'A',' '", {0x20, 0x41, 0x20}},
    {" LDA #''", {0x86, 0x27}},
    // 16-bit values wrap as addresses do; 8-bit ones keep their range.
    {" ORG $F000\n FDB $1000-*", {0x20, 0x00}},
    {" ORG $F000\n LDX #*+$2000", {0x8E, 0x10, 0x00}},
    {" LDA $11234", {0xB6, 0x12, 0x34}},
    {" LDY #-$FFFF", {0x10, 0x8E, 0x00, 0x01}},
    {" LDA -$E000,X", {0xA6, 0x89, 0x20, 0x00}},
    {" JMP [$10000+$1234]", {0x6E, 0x9F, 0x12, 0x34}},
    {" FDB $20000", {}, "t.asm:2: value $20000 too large for 16 bits"},
    {" FCB $1000-$F000", {}, "t.asm:2: value -$E000 too large for 8 bits"},
    {" LDA #$100", {}, "t.asm:2: value $100 too large for 8 bits"},
    // Column 1 holds a label, whatever its spelling.
    {"RTS NOP\n BRA RTS", {0x12, 0x20, 0xFD}},
    {"END\nFILL FCB 1\n FDB END,FILL", {0x01, 0x20, 0x00, 0x20, 0x00}},
    {"CMPX EQU 5\n LDA #CMPX", {0x86, 0x05}},
    {"NOP\n NOP", {0x12}},
    // Blank after '#'; zero offset with auto increment.
    {" LDA # 48", {0x86, 0x30}},
    {" LDD #  $1234 comment", {0xCC, 0x12, 0x34}},
    {" LDA 0,X+", {0xA6, 0x80}},
    {" STA 0,--S", {0xA7, 0xE3}},
    {" LDA 1,X+", {}, "t.asm:2: no offset with auto increment or decrement"},
    // <addr outside the direct page: the low byte, with a warning.
    {" SETDP $20\n LDA <$1234", {0x96, 0x34}, "t.asm:3: warning: address $1234 is outside the direct page: assembled as <$34"},
    {" SETDP $20\n LDA <$2034", {0x96, 0x34}},
    // 6800 instructions that are one 6809 instruction.
    {" CLC\n CLI\n CLV\n SEC\n SEI\n SEV", {0x1C, 0xFE, 0x1C, 0xEF, 0x1C, 0xFD, 0x1A, 0x01, 0x1A, 0x10, 0x1A, 0x02}},
    {" DES\n DEX\n INS\n INX", {0x32, 0x7F, 0x30, 0x1F, 0x32, 0x61, 0x30, 0x01}},
    {" PSHA\n PSHB\n PULA\n PULB", {0x34, 0x02, 0x34, 0x04, 0x35, 0x02, 0x35, 0x04}},
    {" TAP\n TPA\n TSX\n TXS\n WAI", {0x1F, 0x8A, 0x1F, 0xA8, 0x1F, 0x41, 0x1F, 0x14, 0x3C, 0xFF}},
    {" CPX #$1234\n cpx ,Y\n LDAA #1\n LDAB <$10\n STAA $1234\n STAB ,X\n ORAA #2\n ORAB #3",
     {0x8C, 0x12, 0x34, 0xAC, 0xA4, 0x86, 0x01, 0xD6, 0x10, 0xB7, 0x12, 0x34, 0xE7, 0x84, 0x8A, 0x02, 0xCA, 0x03}},
    {" INX comment after an inherent alias", {0x30, 0x01}},
    // Those that are two, as the data sheet gives them.
    {" ABA\n CBA\n SBA\n TAB\n TBA",
     {0x34, 0x04, 0xAB, 0xE0, 0x34, 0x04, 0xA1, 0xE0, 0x34, 0x04, 0xA0, 0xE0, 0x1F, 0x89, 0x4D, 0x1F, 0x98, 0x4D}},
    {" INY\n DEY", {0x31, 0x21, 0x31, 0x3F}},
    // Listing and title directives.
    {"        NAM   demo program\n        TTL   Title, with commas\n        STTL  part\n"
     "        OPT   L,NOC\n        PAGE\n        SPC   2\n        LIST\n        NOLIST\n        NOP",
     {0x12}},
    // The ! operators, by precedence as their C twins.
    {" FDB 1!<4,$80!>3,$F0!.$3C,$F0!+$0F,$FF!X$0F", {0x00, 0x10, 0x00, 0x10, 0x00, 0x30, 0x00, 0xFF, 0x00, 0xF0}},
    {" FCB 1+2!<3,1!+6!.3", {0x18, 0x03}},
    // Left to right, by option or directive: every operator at one level.
    {" FCB 1+2*3,2*3+1,10-2-3", {0x07, 0x07, 0x05},
     "t.asm:2: warning: two readings: '1+2*3' is 7 with precedence, 9 left to right; taken with precedence "
     "(--left-to-right or a --dialect decides)"},
    {" FCB 1+2*3,2*3+1,10-2-3,-2*3", {0x09, 0x07, 0x05, 0xFA}, "", left_to_right()},
    {" OPT LTR\n FCB 1+2*3\n OPT NOLTR\n FCB 1+2*3", {0x09, 0x07}},
    {" OPT BLANKS\n FCB 1 + 2\n OPT NOBLANKS\n FCB 1 + 2", {0x03, 0x01}},
    // Local labels belong to the span between two ordinary labels.
    {"a\n@x BRA @x\nb\n@x BRA @x\n BRA .y\n.y BRA 1$\n1$ NOP",
     {0x20, 0xFE, 0x20, 0xFE, 0x20, 0x00, 0x20, 0x00, 0x12}},
    {"a NOP\n@x NOP\nb BRA @x", {}, "t.asm:4: undefined symbol '@x'"},
    {"a\n@x NOP\n@x NOP", {}, "t.asm:4: symbol '@x' defined twice"},
    {"a NOP\n@x NOP\nN EQU 3\n BRA @x", {0x12, 0x12, 0x20, 0xFD}}, // EQU opens no scope
    {" LDA #@17", {0x86, 0x0F}},                                          // @ and a digit: octal
    // Conditions.
    {" IFEQ 0\n FCB 1\n ELSE\n FCB 2\n ENDIF\n IFNE 0\n FCB 3\n ELSE\n FCB 4\n ENDC", {0x01, 0x04}},
    {" IF 2-2\n FCB 1\n ENDIF\n IFGT 1\n FCB 2\n ENDIF\n IFLT -1\n FCB 3\n ENDIF\n IFLE 1\n FCB 4\n ENDIF",
     {0x02, 0x03}},
    {"SIZE EQU 2\n IFDEF SIZE\n FCB 1\n ENDIF\n IFNDEF SIZE\n FCB 2\n ENDIF\n IFDEF NONE\n FCB 3\n ENDIF", {0x01}},
    {" IF 1\n IF 0\n FCB 1\n ELSE\n FCB 2\n ENDIF\n ELSE\n IF 1\n FCB 3\n ELSE\n FCB 4\n ENDIF\n ENDIF", {0x02}},
    {" IF 0\n BOGUS junk\n9bad label\n ENDIF\n NOP", {0x12}}, // a skipped branch is not assembled
    {" IF later\n FCB 1\n ENDIF\nlater EQU 1", {0x01}},         // settles over the passes
    {" ELSE", {}, "t.asm:2: ELSE without IF"},
    {" ENDIF", {}, "t.asm:2: ENDIF without IF"},
    {" IF 1\n ELSE\n ELSE\n ENDIF", {}, "t.asm:4: second ELSE for one IF"},
    {" IF 1\n NOP", {}, "t.asm:3: IF without ENDIF"},
    {" IF nowhere\n ENDIF", {}, "t.asm:2: undefined symbol 'nowhere'"},
    // ERR and WARNING.
    {" IF 1\n ERR \"table too large\"\n ENDIF", {}, "t.asm:3: table too large"},
    {" WARNING check the vectors\n NOP", {0x12}, "t.asm:2: warning: check the vectors"},
    // Macros.
    {"twice MACRO\n FCB \\1,\\1\n ENDM\n twice 7\n twice 'A", {0x07, 0x07, 0x41, 0x41}},
    {"store MACRO value,where\n LDA #\\value\n STA \\where\n ENDM\n store 1,$1234", {0x86, 0x01, 0xB7, 0x12, 0x34}},
    {"count MACRO\n FCB \\0\n ENDM\n count\n count 1,2,3", {0x00, 0x03}},
    {"wait MACRO\n@l DECA\n BNE @l\n ENDM\n wait\n wait", {0x4A, 0x26, 0xFD, 0x4A, 0x26, 0xFD}},
    {"here MACRO\nl\\@ BRA l\\@\n ENDM\n here\n here", {0x20, 0xFE, 0x20, 0xFE}},
    {"m MACRO\n IFEQ \\1\n FCB 0\n ELSE\n FCB \\1\n ENDIF\n ENDM\n m 0\n m 5", {0x00, 0x05}},
    {"inner MACRO\n FCB \\1\n ENDM\nouter MACRO\n inner \\1+1\n ENDM\n outer 1", {0x02}},
    {"m MACRO\n NOP\n", {}, "t.asm:2: MACRO without ENDM"},
    {" ENDM", {}, "t.asm:2: ENDM without MACRO"},
    {"m MACRO\n m\n ENDM\n m", {}, "t.asm:3: macro 'M' calls itself (in macro M called at t.asm:5)"},
    {"m MACRO\n FCB 1+\n ENDM\n NOP\n m", {}, "t.asm:3: missing operand (in macro M called at t.asm:6)"},
    {"lda MACRO\n ENDM", {}, "t.asm:2: macro name 'lda' is an instruction or directive"},
    {"m MACRO\n ENDM\nm MACRO\n ENDM", {}, "t.asm:4: macro 'm' defined twice"},
    {" MACRO\n ENDM", {}, "t.asm:2: MACRO needs a name in the label field"},
    {"m MACRO 1a\n ENDM", {}, "t.asm:2: bad macro parameter '1a'"},
};

} // namespace

TEST(Mo6asmSourceForms, EachFormGivesItsBytesOrMessage)
{
    for (const Form& form : forms) {
        const Assembly a = assemble_source(" ORG $2000\n" + std::string(form.source) + "\n", "t.asm", form.options);
        const std::string message = !a.errors.empty() ? a.errors.front()
                                    : !a.warnings.empty() ? a.warnings.front()
                                                          : "";
        EXPECT_EQ(message, form.message) << form.source;
        if (!a.ok())
            continue;
        std::vector<std::uint8_t> bytes;
        if (!a.ranges.empty())
            bytes.assign(a.bytes.begin() + a.ranges.front().begin, a.bytes.begin() + a.ranges.back().end);
        EXPECT_EQ(bytes, form.bytes) << form.source;
    }
}
