#include <gtest/gtest.h>

#include <filesystem>

#include "assembler.h"
#include "output.h"
#include "srecords.h"
#include "support.h"

namespace {

std::vector<std::uint8_t> bytes_at(const Assembly& a, std::uint32_t address, std::size_t n)
{
    return {a.bytes.begin() + address, a.bytes.begin() + address + n};
}

// The bytes of a program assembled from ORG $2000 on.
std::vector<std::uint8_t> code(const std::string& body)
{
    const Assembly a = assemble_source(" ORG $2000\n" + body);
    EXPECT_TRUE(a.ok()) << body << ": " << (a.errors.empty() ? "" : a.errors[0]);
    if (a.ranges.empty())
        return {};
    return bytes_at(a, a.ranges.front().begin, a.ranges.back().end - a.ranges.front().begin);
}

std::string first_error(const std::string& source)
{
    const Assembly a = assemble_source(source, "test.asm");
    return a.errors.empty() ? "(no error)" : a.errors.front();
}

} // namespace

TEST(Mo6asm, ExpressionsFollowCPrecedence)
{
    const std::pair<const char*, std::int64_t> cases[] = {
        {"1+2*3", 7},       {"(1+2)*3", 9},      {"$FF&%1010", 10},   {"1<<4|1", 17},
        {"~0&$FF", 255},    {"100/7", 14},        {"100%7", 2},        {"5^3", 6},
        {"$100>>4", 16},    {"-3+10", 7},         {"'A'", 65},         {"'A+1", 66},
        {"@17", 15},        {"0x1F", 31},         {"*", 0x3000},       {"*+2", 0x3002},
        {"2**", 0x6000},    {"-(2+3)*2", -10},    {"1+2*3-1", 6},       {"$FFFF+1", 0x10000},
    };
    for (const auto& [expression, value] : cases) {
        const Assembly a = assemble_source(" ORG $3000\nv EQU " + std::string(expression) + "\n");
        ASSERT_TRUE(a.ok()) << expression << ": " << a.errors[0];
        EXPECT_EQ(a.symbols.at("v"), value) << expression;
    }
}

TEST(Mo6asm, PicksTheShortestEncodingUnlessForced)
{
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {" LDA $10", {0x96, 0x10}},                  // DP 0 by default
        {" LDA $1234", {0xB6, 0x12, 0x34}},
        {" LDA >$10", {0xB6, 0x00, 0x10}},
        {" SETDP $A7\n LDA $A7C1", {0x96, 0xC1}},
        {" SETDP $A7\n LDA <$C1", {0x96, 0xC1}},
        {" SETDP\n LDA $10", {0xB6, 0x00, 0x10}},    // no direct page promised
        {" LDA 0,X", {0xA6, 0x00}},                  // a written offset is kept, even 0
        {" LDA ,X", {0xA6, 0x84}},
        {" LDA 15,X", {0xA6, 0x0F}},
        {" LDA -16,X", {0xA6, 0x10}},
        {" LDA 16,X", {0xA6, 0x88, 0x10}},
        {" LDA -128,U", {0xA6, 0xC8, 0x80}},
        {" LDA 128,U", {0xA6, 0xC9, 0x00, 0x80}},
        {" LDA <1,X", {0xA6, 0x88, 0x01}},
        {" LDA >1,X", {0xA6, 0x89, 0x00, 0x01}},
        {" LDA [0,S]", {0xA6, 0xF8, 0x00}},
        {" LDA [,S]", {0xA6, 0xF4}},
        {" LDA [1,S]", {0xA6, 0xF8, 0x01}},          // no 5-bit indirect offset
        {" LDA $FFFF,X", {0xA6, 0x89, 0xFF, 0xFF}},
        {"here LDA here,PCR", {0xA6, 0x8C, 0xFD}},
        {" LDA *+$200,PCR", {0xA6, 0x8D, 0x01, 0xFC}},
        {" LDA ,PC", {0xA6, 0x8C, 0x00}},
        {" JMP [$FFFE]", {0x6E, 0x9F, 0xFF, 0xFE}},
        {" LDX #-1", {0x8E, 0xFF, 0xFF}},
        {" LDB #-128", {0xC6, 0x80}},
        {" PSHS #$FF", {0x34, 0xFF}},
        {" PULS D,CC,DPR", {0x35, 0x0F}},
        {" TFR CCR,A", {0x1F, 0xA8}},
        {" EXG d,X", {0x1E, 0x01}},
        {" lda #1 load it", {0x86, 0x01}},          // text after the operand is comment
        {" LDA #1 ; comment, with a comma", {0x86, 0x01}},
        {" FCB ';',\"a;b\"", {0x3B, 0x61, 0x3B, 0x62}},
    };
    for (const auto& [source, bytes] : cases)
        EXPECT_EQ(code(source), bytes) << source;
}

TEST(Mo6asm, BranchOffsets)
{
    EXPECT_EQ(code("loop BRA loop"), (std::vector<std::uint8_t>{0x20, 0xFE}));
    EXPECT_EQ(code(" BEQ *+129"), (std::vector<std::uint8_t>{0x27, 0x7F}));
    EXPECT_EQ(code(" BNE *-126"), (std::vector<std::uint8_t>{0x26, 0x80}));
    EXPECT_EQ(code("loop LBRA loop"), (std::vector<std::uint8_t>{0x16, 0xFF, 0xFD}));
    EXPECT_EQ(code(" LBNE *+$1004"), (std::vector<std::uint8_t>{0x10, 0x26, 0x10, 0x00}));
    EXPECT_EQ(code(" BSR next\nnext RTS"), (std::vector<std::uint8_t>{0x8D, 0x00, 0x39}));
    EXPECT_EQ(code(" ORG $FFF0\n LBSR $0003"), (std::vector<std::uint8_t>{0x17, 0x00, 0x10}));
    // The processor adds offsets modulo 65536: branches may cross $FFFF.
    EXPECT_EQ(code(" ORG $FFFE\n BRA $0010"), (std::vector<std::uint8_t>{0x20, 0x10}));
    EXPECT_EQ(code(" ORG $0000\n BRA $FFF0"), (std::vector<std::uint8_t>{0x20, 0xEE}));
    EXPECT_EQ(code(" ORG $FFF0\n LEAX $0002,PCR"), (std::vector<std::uint8_t>{0x30, 0x8C, 0x0F}));
    EXPECT_EQ(first_error(" ORG $2000\n BEQ *+130\n"), "test.asm:2: branch out of range (offset 128)");
    EXPECT_EQ(first_error(" ORG $2000\n BRA far\n RMB 200\nfar RTS\n"),
              "test.asm:2: branch out of range (offset 200)");
}

TEST(Mo6asm, ForwardReferencesTakeTheLongFormAndStillSettle)
{
    // Sizes picked while `later` was unknown stay, so labels agree in every pass.
    const Assembly a = assemble_source(" ORG $2000\n LDA later,X\n LDB ahead\nlater EQU 5\nahead EQU $20\n");
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(bytes_at(a, 0x2000, 7), (std::vector<std::uint8_t>{0xA6, 0x89, 0x00, 0x05, 0xF6, 0x00, 0x20}));

    // An EQU chain written backwards needs more than two passes.
    const Assembly chain = assemble_source("a1 EQU b1+1\nb1 EQU c1+1\nc1 EQU finish-start\n ORG $100\nstart FCB a1\nfinish\n");
    ASSERT_TRUE(chain.ok()) << chain.errors[0];
    EXPECT_EQ(chain.symbols.at("a1"), 3);
    EXPECT_EQ(chain.bytes[0x100], 3);
    EXPECT_GE(chain.passes, 3);
}

TEST(Mo6asm, ProgramUsingEveryDirective)
{
    const std::string dir = temp_dir();
    write_file(dir + "/table.inc", std::string("table FDB 1,$ABCD\n RMB 2\n"));
    write_file(dir + "/main.asm", std::string(
        "* every directive\n"
        "BASE    EQU $3000\n"
        "SIZE    = 4\n"
        "        ORG BASE\n"
        "        SETDP $30\n"
        "start:  LDA <data\n"
        "        LDB data\n"
        "data    FCB 1,-1,'x',\"ok\"\n"
        "        FCC /A b/,13\n"
        "        FCC \"q\"\n"
        "        FILL $E5,SIZE\n"
        "        INCLUDE \"table.inc\"\n"
        "after:  FCB after-table\n"
        "        ORG $4000\n"
        "        FDB start\n"
        "        END start\n"
        "        FCB $77 ; not assembled\n"));
    const Assembly a = assemble_file(dir + "/main.asm");
    ASSERT_TRUE(a.ok()) << a.errors[0];
    // `data` comes later: forced direct with <, extended without.
    EXPECT_EQ(bytes_at(a, 0x3000, 5), (std::vector<std::uint8_t>{0x96, 0x05, 0xF6, 0x30, 0x05}));
    EXPECT_EQ(bytes_at(a, 0x3005, 14),
              (std::vector<std::uint8_t>{1, 0xFF, 'x', 'o', 'k', 'A', ' ', 'b', 13, 'q', 0xE5, 0xE5, 0xE5, 0xE5}));
    EXPECT_EQ(bytes_at(a, 0x3013, 4), (std::vector<std::uint8_t>{0x00, 0x01, 0xAB, 0xCD}));
    EXPECT_EQ(a.symbols.at("table"), 0x3013);
    EXPECT_EQ(a.symbols.at("after"), 0x3019);
    EXPECT_EQ(a.bytes[0x3019], 6);
    EXPECT_EQ(bytes_at(a, 0x4000, 2), (std::vector<std::uint8_t>{0x30, 0x00}));
    ASSERT_EQ(a.ranges.size(), 3u); // RMB leaves a hole
    EXPECT_EQ(a.ranges[0].begin, 0x3000u);
    EXPECT_EQ(a.ranges[0].end, 0x3017u);
    EXPECT_EQ(a.ranges[1].begin, 0x3019u);
    EXPECT_EQ(a.ranges[2].begin, 0x4000u);
    EXPECT_EQ(a.ranges[2].end, 0x4002u);
    EXPECT_EQ(a.start, 0x3000);
    EXPECT_FALSE(a.used[0x4002]); // after END
}

TEST(Mo6asm, ErrorsNameFileAndLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {" ORG $1000\n FOO 1\n", "test.asm:2: unknown mnemonic 'FOO'"},
        {" LDA missing\n", "test.asm:1: undefined symbol 'missing'"},
        {" LDA #(1+2\n", "test.asm:1: missing )"},
        {" LDA #$\n", "test.asm:1: bad number"},
        {" LDA #12Z\n", "test.asm:1: bad digit 'Z' in number"},
        {" FDB 1,\n", "test.asm:1: missing operand"},
        {" LDA #1/0\n", "test.asm:1: division by zero"},
        {" LDA #256\n", "test.asm:1: value $100 too large for 8 bits"},
        {" LDA #-129\n", "test.asm:1: value -$81 too large for 8 bits"},
        {" LDX #$20000\n", "test.asm:1: value $20000 too large for 16 bits"},
        {" FCB 300\n", "test.asm:1: value $12C too large for 8 bits"},
        {" FDB -70000\n", "test.asm:1: value -$11170 too large for 16 bits"},
        {" LDA $20000\n", "test.asm:1: address $20000 out of range"},
        {" LDA <<16,X\n", "test.asm:1: offset 16 too large for 5 bits"},
        {" LDA <200,X\n", "test.asm:1: offset 200 too large for 8 bits"},
        {" LDA [,X+]\n", "test.asm:1: indirect auto increment or decrement must be by 2"},
        {" LDA ,Q\n", "test.asm:1: bad index register 'Q'"},
        {" LEAX $1234\n", "test.asm:1: LEAX needs an indexed operand"},
        {" ORCC $10\n", "test.asm:1: ORCC needs an immediate operand (#)"},
        {" STA #1\n", "test.asm:1: no immediate mode for STA"},
        {" PSHS S\n", "test.asm:1: cannot stack S on itself"},
        {" PULU A,A\n", "test.asm:1: register A listed twice"},
        {" TFR X\n", "test.asm:1: expected two registers"},
        {" EXG X,Q\n", "test.asm:1: unknown register 'Q'"},
        {"a NOP\na NOP\n", "test.asm:2: symbol 'a' defined twice"},
        {" EQU 5\n", "test.asm:1: EQU needs a label"},
        {" ORG nowhere\n", "test.asm:1: undefined symbol 'nowhere'"},
        {" ORG $FFFF\n FDB 1\n", "test.asm:2: code runs past $FFFF"},
        {" ORG $2000\n NOP\n ORG $2000\n NOP\n", "test.asm:4: overlaps bytes already assembled at $2000"},
        {" INCLUDE \"no-such-file.inc\"\n", "test.asm:1: cannot open include file 'no-such-file.inc': No such file or directory"},
        {" FCC /open\n", "test.asm:1: missing closing /"},
        {"x EQU y\ny EQU x\n", "test.asm:1: undefined symbol 'y'"},
        {"9lives NOP\n", "test.asm:1: bad label"},
    };
    for (const auto& [source, message] : cases)
        EXPECT_EQ(first_error(source), message) << source;
}

TEST(Mo6asm, ErrorsInIncludedFilesNameThatFile)
{
    const std::string dir = temp_dir();
    write_file(dir + "/inner.inc", std::string(" NOP\n BOGUS\n"));
    write_file(dir + "/outer.asm", std::string(" ORG $2000\n INCLUDE inner.inc\n LDA #999\n"));

    const Assembly a = assemble_file(dir + "/outer.asm");
    ASSERT_EQ(a.errors.size(), 2u);
    EXPECT_EQ(a.errors[0], dir + "/inner.inc:2: unknown mnemonic 'BOGUS'");
    EXPECT_EQ(a.errors[1], dir + "/outer.asm:3: value $3E7 too large for 8 bits");
}

TEST(Mo6asm, SRecordsCarryCountsChecksumsAndTheStart)
{
    // 07+00+38+7C+08+2A+00 = ED, whose complement is 12.
    static const std::uint8_t data[] = {0x7C, 0x08, 0x2A, 0x00};
    EXPECT_EQ(srecord('1', 0x0038, data, 4), "S10700387C082A0012\n");
    EXPECT_EQ(srecord('9', 0x0000, nullptr, 0), "S9030000FC\n");

    const Assembly a = assemble_source(" ORG $FFF8\nstart FILL $11,20\n ORG $1000\n FCB 1,2,3\n END start\n");
    ASSERT_FALSE(a.ok()); // 20 bytes from $FFF8 run past the end
    const Assembly b = assemble_source(" ORG $F000\nstart FILL $11,20\n ORG $1000\n FCB 1,2,3\n END start\n");
    ASSERT_TRUE(b.ok());
    std::string text, error;
    ASSERT_TRUE(write_srecords(b, {}, text, error));
    const SRecordFile s = parse_srecords(text);
    EXPECT_TRUE(s.checksums_ok);
    EXPECT_EQ(s.records, 5); // S0, one record for $1000, two for $F000, S9
    EXPECT_EQ(s.start, 0xF000);
    EXPECT_EQ(s.data.size(), 23u);
    EXPECT_EQ(s.data.at(0x1002), 3);
    EXPECT_EQ(s.data.at(0xF013), 0x11);
    EXPECT_NE(text.find("S1061000010203E3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("S113F00011111111111111111111111111111111EC\n"), std::string::npos) << text;
}

TEST(Mo6asm, IntelHexCarriesChecksumsAndTheStart)
{
    // 03+10+00+00+01+02+03 = 19, whose two's complement is E7.
    static const std::uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(intel_hex_record(0x00, 0x1000, data, 3), ":03100000010203E7\n");
    const Assembly a = assemble_source(" ORG $F000\nstart FILL $11,20\n ORG $1000\n FCB 1,2,3\n END start\n");
    ASSERT_TRUE(a.ok());
    std::string text, error;
    ASSERT_TRUE(write_intel_hex(a, {}, text, error));
    EXPECT_EQ(text, ":03100000010203E7\n"
                    ":10F0000011111111111111111111111111111111F0\n"
                    ":04F0100011111111B8\n"
                    ":00F000010F\n");
    const Assembly no_start = assemble_source(" ORG $10\n NOP\n");
    ASSERT_TRUE(write_intel_hex(no_start, {}, text, error));
    EXPECT_EQ(text, ":0100100012DD\n:00000001FF\n");
}

TEST(Mo6asm, BinaryImageWindow)
{
    const Assembly a = assemble_source(" ORG $F000\n FCB 1\n ORG $F003\n FCB 2\n");
    ASSERT_TRUE(a.ok());
    std::string data, error;
    ASSERT_TRUE(write_binary(a, {}, data, error));
    EXPECT_EQ(data, std::string("\x01\xFF\xFF\x02", 4));

    OutputOptions rom;
    rom.base = 0xF000;
    rom.size = 0x1000;
    rom.fill = 0x00;
    ASSERT_TRUE(write_binary(a, rom, data, error));
    ASSERT_EQ(data.size(), 0x1000u);
    EXPECT_EQ(data[3], 2);
    EXPECT_EQ(data[0xFFF], 0);

    rom.base = 0xF001;
    EXPECT_FALSE(write_binary(a, rom, data, error));
    EXPECT_EQ(error, "image $F001 + 4096 bytes does not fit in 64 KB");
    rom.size = 0x10;
    EXPECT_FALSE(write_binary(a, rom, data, error));
    EXPECT_EQ(error, "byte at $F000 lies outside the image $F001..$F010");
}

TEST(Mo6asm, ListingShowsAddressBytesAndSource)
{
    const Assembly a = assemble_source(" ORG $2000\nSIZE EQU 3\nmsg FCC \"0123456\"\n LDA #SIZE ; three\n");
    std::string text, error;
    ASSERT_TRUE(write_listing(a, {}, text, error));
    EXPECT_NE(text.find("    2  =0003                  SIZE EQU 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    3  2000   30 31 32 33 34  msg FCC \"0123456\"\n"
                        "       2005   35 36\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    4  2007   86 03            LDA #SIZE ; three\n"), std::string::npos) << text;
    EXPECT_NE(text.find("2000  msg\n"), std::string::npos) << text;
}

TEST(Mo6asm, HostileInputIsAnErrorNotACrash)
{
    EXPECT_EQ(first_error(" LDA #" + std::string(100000, '(') + "1\n"), "test.asm:1: expression nested too deeply");
    EXPECT_EQ(first_error(" FCB " + std::string(100000, '-') + "1\n"), "test.asm:1: expression nested too deeply");
    EXPECT_EQ(first_error(" FDB 99999999999\n"), "test.asm:1: number too large");
    EXPECT_EQ(first_error(" LDA [" + std::string(5000, ',') + "]\n"), "test.asm:1: bad indexed operand");
    std::string junk = " FCB 1\n";
    for (int c = 0; c < 256; ++c)
        junk += static_cast<char>(c);
    const Assembly a = assemble_source(junk + "\n FCB 2\n", "test.asm");
    EXPECT_FALSE(a.ok());
    EXPECT_EQ(a.bytes[0], 1); // the lines around the junk still assemble
    EXPECT_EQ(a.bytes[1], 2);
}

TEST(Mo6asm, MixedSizeTransfersWarnButAssemble)
{
    const Assembly a = assemble_source(" ORG $2000\n TFR A,X\n EXG d,x\n", "test.asm");
    EXPECT_TRUE(a.ok());
    EXPECT_EQ(a.bytes[0x2001], 0x81);
    ASSERT_EQ(a.warnings.size(), 1u);
    EXPECT_EQ(a.warnings[0], "test.asm:2: warning: registers A and X differ in size");
}

TEST(Mo6asm, LineShapes)
{
    // Each source puts `here` at $2001 (after one NOP) unless it defines it itself.
    const std::pair<const char*, std::int64_t> cases[] = {
        {" NOP\nhere\n", 0x2001},
        {" NOP\nhere:\n", 0x2001},
        {" NOP\n   here:\n", 0x2001},
        {" NOP\n\there:\tNOP ; comment\n", 0x2001},
        {"here=5\n", 5},
        {"   here: = 6\n", 6},
        {"here: equ 7 ; comment\n", 7},
        {" NOP\n  * indented comment\nhere ; comment\n", 0x2001},
        {"here\tEQU\t$10*2\t; tabs\n", 0x20},
    };
    for (const auto& [source, value] : cases) {
        const Assembly a = assemble_source(" ORG $2000\n" + std::string(source));
        ASSERT_TRUE(a.ok()) << source << ": " << a.errors[0];
        EXPECT_EQ(a.symbols.at("here"), value) << source;
    }
    EXPECT_EQ(first_error(" LDA#1\n"), "test.asm:1: bad operation 'LDA#1'");
    EXPECT_EQ(first_error(" @@\n"), "test.asm:1: bad operation '@@'");
}
