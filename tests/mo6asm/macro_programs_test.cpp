// Small programs that use macros, conditions and local labels together,
// where one feature's state must survive the other's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler.h"
#include "support.h"

namespace {

std::vector<std::uint8_t> image(const Assembly& a)
{
    if (a.ranges.empty())
        return {};
    return {a.bytes.begin() + a.ranges.front().begin, a.bytes.begin() + a.ranges.back().end};
}

} // namespace

TEST(Mo6asmPrograms, ADefineChoosesTheCodeAMacroExpands)
{
    const std::string source =
        "* copies \\1 bytes from X to Y: a loop, or unrolled when FAST is defined\n"
        "COPY    MACRO   n\n"
        "        IFDEF   FAST\n"
        "N       SET     \\n\n"
        "@more   IFGT    N\n"
        "        LDA     ,X+\n"
        "        STA     ,Y+\n"
        "N       SET     N-1\n"
        "        ENDIF\n"
        "        IFGT    N\n"
        "        ERR     \"unrolled copies take at most one byte\"\n"
        "        ENDIF\n"
        "        ELSE\n"
        "        LDB     #\\n\n"
        "@loop   LDA     ,X+\n"
        "        STA     ,Y+\n"
        "        DECB\n"
        "        BNE     @loop\n"
        "        ENDIF\n"
        "        ENDM\n"
        "        ORG     $3000\n"
        "start   COPY    1\n"
        "        COPY    4\n"
        "        RTS\n";
    const Assembly loop = assemble_source(source);
    ASSERT_TRUE(loop.ok()) << loop.errors[0];
    EXPECT_EQ(image(loop), (std::vector<std::uint8_t>{0xC6, 0x01, 0xA6, 0x80, 0xA7, 0xA0, 0x5A, 0x26, 0xF9,
                                                      0xC6, 0x04, 0xA6, 0x80, 0xA7, 0xA0, 0x5A, 0x26, 0xF9, 0x39}));

    AssembleOptions fast;
    fast.defines["FAST"] = 1;
    const Assembly unrolled = assemble_source(source, "copy.asm", fast);
    ASSERT_EQ(unrolled.errors.size(), 1u);
    // The ERR line of the second call, named with the call's place.
    EXPECT_EQ(unrolled.errors[0], "copy.asm:11: unrolled copies take at most one byte (in macro COPY called at copy.asm:23)");
    EXPECT_EQ(unrolled.bytes[0x3000], 0xA6);
}

TEST(Mo6asmPrograms, LocalLabelsSurviveMacroCallsAndIncludes)
{
    const std::string dir = temp_dir();
    write_file(dir + "/lib.inc", std::string(
        "lib     NOP\n"
        "@x      BRA     @x\n"));
    write_file(dir + "/main.asm", std::string(
        "twice   MACRO\n"
        "@again  \\1\n"
        "        \\1\n"
        "        ENDM\n"
        "        ORG     $4000\n"
        "main    LDA     #1\n"
        "@x      twice   NOP\n"
        "        BRA     @x\n"          // the caller's @x, not the macro's @again
        "        INCLUDE lib.inc the library\n"
        "        BRA     @x\n"          // lib's @x: its ordinary label opened a scope
        "after   BRA     main\n"));
    const Assembly a = assemble_file(dir + "/main.asm");
    ASSERT_TRUE(a.ok()) << a.errors[0];
    EXPECT_EQ(image(a), (std::vector<std::uint8_t>{0x86, 0x01, 0x12, 0x12, 0x20, 0xFC, 0x12, 0x20, 0xFE,
                                                   0x20, 0xFC, 0x20, 0xF3}));
    EXPECT_EQ(a.symbols.at("main:@x"), 0x4002);
    EXPECT_EQ(a.symbols.at("lib:@x"), 0x4007);
}

TEST(Mo6asmPrograms, AConditionOnALaterLabelSettles)
{
    // The table's size is known only once it is assembled: the first pass
    // picks the short form, later passes agree on the long one.
    const Assembly a = assemble_source(
        "        ORG     $5000\n"
        "        IFGT    TABLE_END-TABLE-4\n"
        "        LDX     #TABLE\n"
        "        ELSE\n"
        "        LEAX    TABLE,PCR\n"
        "        ENDIF\n"
        "        RTS\n"
        "TABLE   FCB     1,2,3,4,5\n"
        "TABLE_END\n");
    ASSERT_TRUE(a.ok()) << a.errors[0];
    EXPECT_EQ(image(a), (std::vector<std::uint8_t>{0x8E, 0x50, 0x04, 0x39, 1, 2, 3, 4, 5}));
    EXPECT_GE(a.passes, 2);
}
