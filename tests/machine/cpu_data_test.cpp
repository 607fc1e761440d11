// Data instructions: results, flags and cycles of loads, stores, logic,
// shifts, the 16-bit operations and the odd ones out. The arithmetic flag
// rules have their own tables (cpu_flags_test).
#include <gtest/gtest.h>

#include "cpu_run.h"
#include "memory/pages.h"

namespace {

struct Registers {
    std::uint32_t a, b, x, s, cc;
};

struct DataCase {
    const char* what;
    std::vector<std::uint8_t> code;
    int steps;
    Registers before, after;  // cc: the whole packed byte
    std::uint32_t cycles;
};

const DataCase data_cases[] = {
    // 8-bit additions and compares: H only from ADD and ADC.
    {"ADDA #$80, A=$80", {0x8B, 0x80}, 1, {0x80, 0, 0, 0, 0x00}, {0x00, 0, 0, 0, 0x07}, 2},
    {"ADDA #0 after CC=$FF rewrites H", {0x8B, 0x00}, 1, {0x00, 0, 0, 0, 0xFF}, {0x00, 0, 0, 0, 0xD4}, 2},
    {"CMPA #$01, A=0 leaves A", {0x81, 0x01}, 1, {0x00, 0, 0, 0, 0x00}, {0x00, 0, 0, 0, 0x09}, 2},
    // Read-modify-write on the accumulators.
    {"COMA sets C, clears V", {0x43}, 1, {0x00, 0, 0, 0, 0x02}, {0xFF, 0, 0, 0, 0x09}, 2},
    {"ASLA, A=$40", {0x48}, 1, {0x40, 0, 0, 0, 0x00}, {0x80, 0, 0, 0, 0x0A}, 2},
    {"ROLA, A=$80, C set", {0x49}, 1, {0x80, 0, 0, 0, 0x01}, {0x01, 0, 0, 0, 0x03}, 2},
    {"RORB, B=1, C set", {0x56}, 1, {0, 0x01, 0, 0, 0x01}, {0, 0x80, 0, 0, 0x09}, 2},
    {"ASRB, B=$81 keeps V", {0x57}, 1, {0, 0x81, 0, 0, 0x02}, {0, 0xC0, 0, 0, 0x0B}, 2},
    {"LSRA keeps V, clears N", {0x44}, 1, {0x81, 0, 0, 0, 0x0A}, {0x40, 0, 0, 0, 0x03}, 2},
    {"DECA, A=$80 keeps C", {0x4A}, 1, {0x80, 0, 0, 0, 0x01}, {0x7F, 0, 0, 0, 0x03}, 2},
    {"INCA, A=$7F keeps C", {0x4C}, 1, {0x7F, 0, 0, 0, 0x01}, {0x80, 0, 0, 0, 0x0B}, 2},
    {"TSTA after CC=$FF", {0x4D}, 1, {0x00, 0, 0, 0, 0xFF}, {0x00, 0, 0, 0, 0xF5}, 2},
    {"CLRB keeps H, E, F, I", {0x5F}, 1, {0, 0x55, 0, 0, 0xFB}, {0, 0x00, 0, 0, 0xF4}, 2},
    // 16-bit: N, Z, C over sixteen bits, V on the high bytes.
    {"SUBD #1, D=0", {0x83, 0x00, 0x01}, 1, {0x00, 0x00, 0, 0, 0x00}, {0xFF, 0xFF, 0, 0, 0x09}, 4},
    {"SUBD #$0100, D=$0080: C from bit 15", {0x83, 0x01, 0x00}, 1, {0x00, 0x80, 0, 0, 0}, {0xFF, 0x80, 0, 0, 0x09}, 4},
    {"ADDD #$8000, D=$8000", {0xC3, 0x80, 0x00}, 1, {0x80, 0x00, 0, 0, 0x20}, {0x00, 0x00, 0, 0, 0x27}, 4},
    {"ADDD #1, D=$00FF: Z clear", {0xC3, 0x00, 0x01}, 1, {0x00, 0xFF, 0, 0, 0x04}, {0x01, 0x00, 0, 0, 0x00}, 4},
    {"LDX #0 keeps C", {0x8E, 0x00, 0x00}, 1, {0, 0, 0x1234, 0, 0x03}, {0, 0, 0x0000, 0, 0x05}, 3},
    {"LDY #$8000 takes 4 cycles", {0x10, 0x8E, 0x80, 0x00}, 1, {0, 0, 0, 0, 0x00}, {0, 0, 0, 0, 0x08}, 4},
    // The others.
    {"MUL $0C x $64 keeps N, V, H", {0x3D}, 1, {0x0C, 0x64, 0, 0, 0x2A}, {0x04, 0xB0, 0, 0, 0x2B}, 11},
    {"MUL by 0", {0x3D}, 1, {0x00, 0x55, 0, 0, 0x01}, {0x00, 0x00, 0, 0, 0x04}, 11},
    {"SEX, B=$80 keeps V", {0x1D}, 1, {0x12, 0x80, 0, 0, 0x02}, {0xFF, 0x80, 0, 0, 0x0A}, 2},
    {"SEX, B=0", {0x1D}, 1, {0x12, 0x00, 0, 0, 0x08}, {0x00, 0x00, 0, 0, 0x04}, 2},
    {"ABX takes B unsigned", {0x3A}, 1, {0, 0xFF, 0xFF01, 0, 0x0F}, {0, 0xFF, 0x0000, 0, 0x0F}, 3},
    {"ADDA #$19 then DAA, A=$28", {0x8B, 0x19, 0x19}, 2, {0x28, 0, 0, 0, 0x00}, {0x47, 0, 0, 0, 0x20}, 4},
    {"ADDA #$99 then DAA, A=$01", {0x8B, 0x99, 0x19}, 2, {0x01, 0, 0, 0, 0x00}, {0x00, 0, 0, 0, 0x05}, 4},
    {"ADCA #$09 then DAA, A=$09, C set", {0x89, 0x09, 0x19}, 2, {0x09, 0, 0, 0, 0x01}, {0x19, 0, 0, 0, 0x20}, 4},
    {"ADDA #$50 then DAA, A=$50", {0x8B, 0x50, 0x19}, 2, {0x50, 0, 0, 0, 0x00}, {0x00, 0, 0, 0, 0x07}, 4},
    // Load effective address: LEAX/LEAY touch Z only, LEAS/LEAU nothing.
    {"LEAX ,X with X=0", {0x30, 0x84}, 1, {0, 0, 0x0000, 0, 0x09}, {0, 0, 0x0000, 0, 0x0D}, 4},
    {"LEAX 1,X with X=$FFFF wraps", {0x30, 0x01}, 1, {0, 0, 0xFFFF, 0, 0x00}, {0, 0, 0x0000, 0, 0x04}, 5},
    {"LEAX ,X+ leaves X", {0x30, 0x80}, 1, {0, 0, 0x1234, 0, 0x04}, {0, 0, 0x1234, 0, 0x00}, 6},
    {"LEAS ,X with X=0 keeps Z clear", {0x32, 0x84}, 1, {0, 0, 0x0000, 0x8000, 0x00}, {0, 0, 0x0000, 0x0000, 0x00}, 4},
};

TEST(DataInstructions, FlagsAndCyclesFollowTheHolderWrites)
{
    for (const DataCase& t : data_cases) {
        SCOPED_TRACE(t.what);
        fresh_machine();
        CpuState& c = cpu_state;
        c.A = t.before.a;
        c.B = t.before.b;
        c.X = t.before.x;
        c.S = t.before.s;
        unpack_cc(t.before.cc);
        const std::uint32_t cycles = run_code(t.code, t.steps);
        EXPECT_EQ(c.A, t.after.a);
        EXPECT_EQ(c.B, t.after.b);
        EXPECT_EQ(c.X, t.after.x);
        EXPECT_EQ(c.S, t.after.s);
        EXPECT_EQ(packed_cc(), t.after.cc);
        EXPECT_EQ(cycles, t.cycles);
        EXPECT_EQ(c.PC, 0x3000u + t.code.size());
    }
}

TEST(DataInstructions, MemoryFormsStoreBigEndianAndChargeTheirMode)
{
    fresh_machine();
    CpuState& c = cpu_state;
    c.X = 0x4000;
    poke(0x4000, {0x12, 0x34});
    EXPECT_EQ(run_code({0xEC, 0x00}), 6u);  // LDD 0,X: 5 + 1
    EXPECT_EQ((c.A << 8) | c.B, 0x1234u);
    c.A = 0xAB;
    c.B = 0xCD;
    EXPECT_EQ(run_code({0xED, 0x84}), 5u);  // STD ,X: 5 + 0
    EXPECT_EQ(read_byte(0x4000), 0xAB);
    EXPECT_EQ(read_byte(0x4001), 0xCD);
    c.DP = 0x40;
    EXPECT_EQ(run_code({0x0C, 0x01}), 6u);  // INC <$01
    EXPECT_EQ(read_byte(0x4001), 0xCE);
    EXPECT_EQ(run_code({0x7A, 0x40, 0x00}), 7u);  // DEC $4000
    EXPECT_EQ(read_byte(0x4000), 0xAA);
}

TEST(DataInstructions, SixteenBitReadsWrapAtTheTopOfMemory)
{
    fresh_machine();
    poke(0xFFFF, {0x12});
    poke(0x0000, {0x34});
    EXPECT_EQ(run_code({0xFC, 0xFF, 0xFF}), 6u);  // LDD $FFFF
    EXPECT_EQ(cpu_state.A, 0x12u);
    EXPECT_EQ(cpu_state.B, 0x34u);
}

TEST(DataInstructions, AnOperandFetchWrapsPastFFFF)
{
    fresh_machine();
    run_code({0x86, 0x5A}, 1, 0xFFFF);  // LDA #$5A, the operand at 0x0000
    EXPECT_EQ(cpu_state.A, 0x5Au);
    EXPECT_EQ(cpu_state.PC, 0x0001u);
}

// The palette data register advances the palette pointer (cell 0xA7DB) on
// every read. CLR only writes, TST only reads.
TEST(DataInstructions, ClrDoesNotReadTheIoWindowButTstDoes)
{
    fresh_machine();
    const cell pointer = memory.io_page[0x7DB];
    read_byte(0xA7DA);
    if (memory.io_page[0x7DB] == pointer)
        GTEST_SKIP() << "the I/O registers do not model the palette pointer yet";
    const cell before_clear = memory.io_page[0x7DB];
    run_code({0x7F, 0xA7, 0xDA});  // CLR $A7DA
    const cell after_clear = memory.io_page[0x7DB];
    run_code({0x7D, 0xA7, 0xDA});  // TST $A7DA
    const cell after_test = memory.io_page[0x7DB];
    // A write of the data register advances the pointer once too, so CLR moves
    // it by exactly one step where a read-then-write would move it by two.
    EXPECT_EQ((after_clear - before_clear) & 0x1F, 1u);
    EXPECT_EQ((after_test - after_clear) & 0x1F, 1u);
}

}  // namespace
