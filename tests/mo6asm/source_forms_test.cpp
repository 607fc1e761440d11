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

const Form forms[] = {
    // The operand field ends at the first blank: the comment is never code.
    {"N EQU 4\n LDA #N  *4 IS THE SIZE", {0x86, 0x04}},
    {" LDA #1 +2 plus two", {0x86, 0x01}},
    {" LDX #T -1 MARKS THE END\nT EQU $1234", {0x8E, 0x12, 0x34}},
    {" FCB 1,2 ,3 three", {0x01, 0x02}},
    {" LDA 1,X +1", {0xA6, 0x01}},
    {" LDA #1;comment", {0x86, 0x01}},
    {" FCB \"a b\",0 string with a blank", {0x61, 0x20, 0x62, 0x00}},
    {" LDA (1 + 2)", {}, "t.asm:2: missing )"},
    // ... unless the source asks for blanks inside operands.
    {" LDA #1 + 2 * 3 comment", {0x86, 0x07}, "", blanks()},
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
