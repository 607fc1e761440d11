// A program of our own in the style of older Motorola-style sources
// (macros, conditions, local labels of every form, 6800 spellings, the !
// operators, comments without ';') assembles to a known image, and the
// debugger's disassembler reads its code back as the source meant it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler.h"
#include "debugger/disassembler.h"
#include "app/console.h"
#include "support.h"

namespace {

std::vector<std::uint8_t> from_hex(const char* text)
{
    std::vector<std::uint8_t> bytes;
    for (const char* p = text; p[0] && p[1]; p += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    return bytes;
}

} // namespace

TEST(Mo6asmShowcase, AssemblesToItsKnownImage)
{
    const Assembly a = assemble_file(std::string(MO6ASM_SOURCE_DIR) + "/showcase.asm");
    ASSERT_TRUE(a.ok()) << a.errors[0];
    EXPECT_TRUE(a.warnings.empty()) << a.warnings[0];
    ASSERT_EQ(a.ranges.size(), 1u);
    const std::vector<std::uint8_t> image(a.bytes.begin() + a.ranges[0].begin, a.bytes.begin() + a.ranges[0].end);
    EXPECT_EQ(a.ranges[0].begin, 0x6000u);
    EXPECT_EQ(image, from_hex("8E610086" "20C628A7" "805A26FB" "398E6100" "318D0034" "A6A0270E" "81612506"
                              "817A2202" "8020A780" "20EE3934" "025F8E61" "00A68081" "2026015C" "8C612826"
                              "F4350239" "C6035A26" "FD5F5A26" "FD1A0139" "48656C6C" "6F2C204D" "4F3600FF"
                              "F5000DAF" "A9140880" "3FF0"));
    EXPECT_EQ(a.start, 0x6000);
    EXPECT_EQ(a.symbols.at("END"), 0x603C); // a label, though spelled like the directive
    EXPECT_EQ(a.symbols.at("COPY:@keep"), 0x6022);

    fresh_machine();
    poke(0x6000, image);
    std::vector<std::string> listed;
    for (disasm_cursor = 0x6000; disasm_cursor < 0x6048;) {
        console_reset();
        console_goto(1, 1);
        disassemble_line();
        listed.push_back(console_line(1));
    }
    const std::vector<std::string> expected = {
        "6000 8E    LDX  #6100", "6003 86    LDA  #20", "6005 C6    LDB  #28",
        "6007 A7    STA  ,X+", "6009 5A    DECB", "600A 26    BNE  >6007",
        "600C 39    RTS", "600D 8E    LDX  #6100", "6010 31    LEAY 34,PC",
        "6014 A6    LDA  ,Y+", "6016 27    BEQ  >6026", "6018 81    CMPA #61",
        "601A 25    BCS  >6022", "601C 81    CMPA #7A", "601E 22    BHI  >6022",
        "6020 80    SUBA #20", "6022 A7    STA  ,X+", "6024 20    BRA  >6014",
        "6026 39    RTS", "6027 34    PSHS A", "6029 5F    CLRB",
        "602A 8E    LDX  #6100", "602D A6    LDA  ,X+", "602F 81    CMPA #20",
        "6031 26    BNE  >6034", "6033 5C    INCB", "6034 8C    CMPX #6128",
        "6037 26    BNE  >602D", "6039 35    PULS A", "603B 39    RTS",
        "603C C6    LDB  #03", "603E 5A    DECB", "603F 26    BNE  >603E",
        "6041 5F    CLRB", "6042 5A    DECB", "6043 26    BNE  >6042",
        "6045 1A    ORCC #01", "6047 39    RTS",
    };
    EXPECT_EQ(listed, expected);
}
