// What mo6asm emits, the debugger's disassembler reads back as written:
// every opcode in its mode, and every indexed post-byte form with
// every index register.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "assembler.h"
#include "cpu/opcodes.h"
#include "debugger/disassembler.h"
#include "app/console.h"
#include "support.h"

namespace {

constexpr std::uint16_t origin = 0x2000;

struct Listed {
    std::vector<std::uint8_t> bytes;
    std::string text; // the disassembly of those bytes
    int consumed = 0; // bytes the disassembler read
};

// Assembles one instruction at `origin`, then lists it with the disassembler.
Listed assemble_and_list(const std::string& instruction)
{
    const Assembly a = assemble_source(" ORG $2000\n" + instruction + "\n");
    EXPECT_TRUE(a.ok()) << instruction << ": " << (a.errors.empty() ? "" : a.errors[0]);
    Listed listed;
    for (const AddressRange& r : a.ranges)
        for (std::uint32_t k = r.begin; k < r.end; ++k)
            listed.bytes.push_back(a.bytes[k]);
    fresh_machine();
    poke(origin, listed.bytes);
    console_reset();
    console_goto(1, 1);
    disasm_cursor = origin;
    disassemble_line();
    listed.consumed = disasm_cursor - origin;
    for (int column = 1; column <= console_columns; ++column)
        listed.text += static_cast<char>(console_cell(column, 1).ch);
    listed.text.erase(listed.text.find_last_not_of(' ') + 1);
    return listed;
}

// Source operand and its listed form for each mode letter.
struct ModeSample {
    const char* source;
    const char* listed;
};

ModeSample sample(char mode, const std::string& mnemonic)
{
    const bool s_stack = mnemonic.back() == 'S', push = mnemonic[2] == 'H';
    switch (mode) {
    case 'i': return {"#$5A", "#5A"};
    case 'I': return {"#$1234", "#1234"};
    case 'd': return {"<$5A", ".5A"};
    case 'e': return {">$1234", ">1234"};
    case 'x': return {"[$10,Y]", "[10,Y]"};
    case 'o': return {"$2040", ">2040"};
    case 'O': return {"$1000", ">1000"};
    case 'r': return {"X,DP", "X,DP"};
    case 'R':
        if (push)
            return s_stack ? ModeSample{"PC,U,Y,X,DP,B,A,CC", "PC,U,Y,X,DP,B,A,CC"}
                           : ModeSample{"CC,A,B,DP,X,Y,S,PC", "PC,S,Y,X,DP,B,A,CC"};
        return s_stack ? ModeSample{"PC,U,X,A", "A,X,U,PC"} : ModeSample{"D,S", "A,B,S"};
    default: return {"", ""};
    }
}

} // namespace

TEST(Mo6asmRoundTrip, EveryOpcodeInItsMode)
{
    int checked = 0;
    for (int page = 0; page < 3; ++page)
        for (int code = 0; code < 256; ++code) {
            const OpcodeInfo& info = opcode_pages[page][code];
            if (!info.mnemonic)
                continue;
            const std::string mnemonic = info.mnemonic;
            const ModeSample s = sample(info.mode, mnemonic);
            const Listed l = assemble_and_list(" " + mnemonic + " " + s.source);

            char field[16];
            if (page)
                std::snprintf(field, sizeof field, "%02X %02X ", opcode_prefix[page], code);
            else
                std::snprintf(field, sizeof field, "%02X    ", code);
            char name[8];
            std::snprintf(name, sizeof name, "%-4s ", info.mnemonic);
            std::string expected = std::string("2000 ") + field + name + s.listed;
            expected.erase(expected.find_last_not_of(' ') + 1);
            EXPECT_EQ(l.text, expected) << mnemonic << " " << s.source;
            EXPECT_EQ(l.consumed, static_cast<int>(l.bytes.size())) << mnemonic << " " << s.source;
            ++checked;
        }
    EXPECT_EQ(checked, 268); // the whole instruction set
}

// The other names of the literature assemble to their opcode, which lists
// under the opcode table's name.
TEST(Mo6asmRoundTrip, AliasesAssembleToTheOpcodesOfTheirNames)
{
    struct Alias {
        const char* source;
        std::vector<std::uint8_t> bytes;
        const char* listed;
    };
    const Alias cases[] = {
        {" BHS *", {0x24, 0xFE}, "2000 24    BCC  >2000"},
        {" LBLO *", {0x10, 0x25, 0xFF, 0xFC}, "2000 10 25 LBCS >2000"},
        {" LSLA", {0x48}, "2000 48    ASLA"},
        {" lsl ,x", {0x68, 0x84}, "2000 68    ASL  ,X"},
    };
    for (const Alias& a : cases) {
        const Listed l = assemble_and_list(a.source);
        EXPECT_EQ(l.bytes, a.bytes) << a.source;
        EXPECT_EQ(l.text, a.listed) << a.source;
    }
}

// Each row: the low five bits of a post-byte 0x80..0xFF, the source operand
// and the listed operand, with R standing for the index register, and the
// offset bytes that follow the post-byte.
struct IndexedForm {
    int form;
    const char* source;
    const char* listed;
    std::vector<std::uint8_t> offset;
};

const IndexedForm indexed_forms[] = {
    {0x00, ",R+", ",R+", {}},           {0x01, ",R++", ",R++", {}},
    {0x02, ",-R", ",-R", {}},           {0x03, ",--R", ",--R", {}},
    {0x04, ",R", ",R", {}},             {0x05, "B,R", "B,R", {}},
    {0x06, "A,R", "A,R", {}},           {0x08, "-100,R", "9c,R", {0x9C}},
    {0x09, "1000,R", "3e8,R", {0x03, 0xE8}}, {0x0B, "D,R", "D,R", {}},
    {0x0C, "-3,PC", "fd,PC", {0xFD}},   {0x0D, "$1234,PC", "1234,PC", {0x12, 0x34}},
    {0x11, "[,R++]", "[,R++]", {}},     {0x13, "[,--R]", "[,--R]", {}},
    {0x14, "[,R]", "[,R]", {}},         {0x15, "[B,R]", "[B,R]", {}},
    {0x16, "[A,R]", "[A,R]", {}},       {0x18, "[-100,R]", "[9c,R]", {0x9C}},
    {0x19, "[1000,R]", "[3e8,R]", {0x03, 0xE8}}, {0x1B, "[D,R]", "[D,R]", {}},
    {0x1C, "[-3,PC]", "[fd,PC]", {0xFD}}, {0x1D, "[$1234,PC]", "[1234,PC]", {0x12, 0x34}},
    {0x1F, "[$ABCD]", "[abcd]", {0xAB, 0xCD}},
};

std::string with_register(std::string text, const char* reg)
{
    for (std::size_t at; (at = text.find('R')) != std::string::npos;)
        text.replace(at, 1, reg);
    return text;
}

TEST(Mo6asmRoundTrip, EveryIndexedPostByteWithEveryRegister)
{
    const char* registers[] = {"X", "Y", "U", "S"};
    for (int r = 0; r < 4; ++r) {
        // Five-bit offsets; 0 needs <<, since 0,R is assembled as ,R.
        for (int n = -16; n <= 15; ++n) {
            const std::string source = (n ? std::to_string(n) : std::string("<<0")) + "," + registers[r];
            char listed[16];
            std::snprintf(listed, sizeof listed, n < 0 ? "-%x,%s" : "%x,%s", n < 0 ? -n : n, registers[r]);
            const Listed l = assemble_and_list(" LDA " + source);
            const std::uint8_t post = static_cast<std::uint8_t>(r << 5 | (n & 0x1F));
            EXPECT_EQ(l.bytes, (std::vector<std::uint8_t>{0xA6, post})) << source;
            EXPECT_EQ(l.text, std::string("2000 A6    LDA  ") + listed) << source;
        }
        for (const IndexedForm& f : indexed_forms) {
            // The PC-relative and extended indirect forms ignore the register
            // bits; mo6asm writes them as 0.
            const bool any_register = (f.form & 0x0E) == 0x0C || f.form == 0x1F;
            if (any_register && r)
                continue;
            const std::string source = with_register(f.source, registers[r]);
            const Listed l = assemble_and_list(" LDA " + source);
            std::vector<std::uint8_t> bytes{0xA6, static_cast<std::uint8_t>(0x80 | (any_register ? 0 : r << 5) | f.form)};
            for (std::uint8_t b : f.offset)
                bytes.push_back(b);
            EXPECT_EQ(l.bytes, bytes) << source;
            EXPECT_EQ(l.text, "2000 A6    LDA  " + with_register(f.listed, registers[r])) << source;
            EXPECT_EQ(l.consumed, static_cast<int>(bytes.size())) << source;
        }
    }
}
