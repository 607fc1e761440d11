// The condition codes of the arithmetic instructions as the MC6809 data
// sheet gives them: overflow after every subtraction and negation, the half
// carry of ADC, and DAA's two corrections. Each table is one flag rule over
// the edge operands 0x00, 0x7F, 0x80 and 0xFF (and 0x0000, 0x7FFF, 0x8000,
// 0xFFFF for the 16-bit compares), with the carry in clear and set.
#include <gtest/gtest.h>

#include "cpu_run.h"
#include "memory/pages.h"

namespace {

constexpr std::uint32_t H = CC_H, N = CC_N, Z = CC_Z, V = CC_V, C = CC_C;

// R op M (op C): the result byte and the N, Z, V, C it leaves.
struct ByteCase {
    std::uint8_t r, m;
    std::uint8_t result;
    std::uint32_t nzvc;
};

// Runs `code` on A (or B) = r with CC = cc_in, from 0x3000.
std::uint32_t run_on(bool on_b, std::uint32_t r, std::uint32_t cc_in, const std::vector<std::uint8_t>& code)
{
    fresh_machine();
    (on_b ? cpu_state.B : cpu_state.A) = r;
    unpack_cc(cc_in);
    run_code(code);
    return packed_cc();
}

// V is set when R and M differ in sign and the result's sign is not R's;
// C is the borrow. The carry in plays no part in SUB and CMP.
const ByteCase subtract_cases[] = {
    {0x00, 0x00, 0x00, Z},         {0x00, 0x7F, 0x81, N | C},     {0x00, 0x80, 0x80, N | V | C},
    {0x00, 0xFF, 0x01, C},         {0x7F, 0x00, 0x7F, 0},         {0x7F, 0x7F, 0x00, Z},
    {0x7F, 0x80, 0xFF, N | V | C}, {0x7F, 0xFF, 0x80, N | V | C}, {0x80, 0x00, 0x80, N},
    {0x80, 0x7F, 0x01, V},         {0x80, 0x80, 0x00, Z},         {0x80, 0xFF, 0x81, N | C},
    {0xFF, 0x00, 0xFF, N},         {0xFF, 0x7F, 0x80, N},         {0xFF, 0x80, 0x7F, 0},
    {0xFF, 0xFF, 0x00, Z},
};

TEST(ChipFlags, SubAndCmpTakeVFromTheSignedDifference)
{
    struct Form {
        const char* name;
        std::uint8_t opcode;
        bool on_b, keeps_register;
    };
    const Form forms[] = {{"SUBA", 0x80, false, false}, {"SUBB", 0xC0, true, false},
                          {"CMPA", 0x81, false, true},  {"CMPB", 0xC1, true, true}};
    for (const Form& f : forms)
        for (const ByteCase& t : subtract_cases)
            for (std::uint32_t carry_in : {0u, C}) {
                SCOPED_TRACE(testing::Message() << f.name << " R=" << int(t.r) << " M=" << int(t.m)
                                                << " C=" << carry_in);
                // H set on entry: no subtraction touches it.
                const std::uint32_t cc = run_on(f.on_b, t.r, H | carry_in, {f.opcode, t.m});
                EXPECT_EQ(cc, H | t.nzvc);
                EXPECT_EQ(f.on_b ? cpu_state.B : cpu_state.A, f.keeps_register ? t.r : t.result);
            }
}

// R - M - 1: the same rule, the borrow in taken into the result.
const ByteCase subtract_with_borrow_cases[] = {
    {0x00, 0x00, 0xFF, N | C},     {0x00, 0x7F, 0x80, N | C}, {0x00, 0x80, 0x7F, C},
    {0x00, 0xFF, 0x00, Z | C},     {0x7F, 0x00, 0x7E, 0},     {0x7F, 0x7F, 0xFF, N | C},
    {0x7F, 0x80, 0xFE, N | V | C}, {0x7F, 0xFF, 0x7F, C},     {0x80, 0x00, 0x7F, V},
    {0x80, 0x7F, 0x00, Z | V},     {0x80, 0x80, 0xFF, N | C}, {0x80, 0xFF, 0x80, N | C},
    {0xFF, 0x00, 0xFE, N},         {0xFF, 0x7F, 0x7F, V},     {0xFF, 0x80, 0x7E, 0},
    {0xFF, 0xFF, 0xFF, N | C},
};

TEST(ChipFlags, SbcTakesVFromTheSignedDifferenceWithTheBorrow)
{
    for (bool on_b : {false, true}) {
        const std::uint8_t opcode = on_b ? 0xC2 : 0x82;
        for (const ByteCase& t : subtract_with_borrow_cases) {
            SCOPED_TRACE(testing::Message() << (on_b ? "SBCB" : "SBCA") << " R=" << int(t.r) << " M=" << int(t.m));
            EXPECT_EQ(run_on(on_b, t.r, C, {opcode, t.m}), t.nzvc);
            EXPECT_EQ(on_b ? cpu_state.B : cpu_state.A, t.result);
        }
        // With the carry clear SBC is SUB.
        for (const ByteCase& t : subtract_cases) {
            SCOPED_TRACE(testing::Message() << "no borrow R=" << int(t.r) << " M=" << int(t.m));
            EXPECT_EQ(run_on(on_b, t.r, H, {opcode, t.m}), H | t.nzvc);
            EXPECT_EQ(on_b ? cpu_state.B : cpu_state.A, t.result);
        }
    }
}

TEST(ChipFlags, NegSetsVForEightyAloneAndCUnlessZero)
{
    const ByteCase cases[] = {
        {0x00, 0, 0x00, Z},     {0x01, 0, 0xFF, N | C}, {0x7F, 0, 0x81, N | C},
        {0x80, 0, 0x80, N | V | C}, {0x81, 0, 0x7F, C}, {0xFF, 0, 0x01, C},
    };
    for (const ByteCase& t : cases)
        for (std::uint32_t carry_in : {0u, C}) {
            SCOPED_TRACE(testing::Message() << "M=" << int(t.r) << " C=" << carry_in);
            EXPECT_EQ(run_on(false, t.r, H | V | carry_in, {0x40}), H | t.nzvc);  // NEGA
            EXPECT_EQ(cpu_state.A, t.result);
            EXPECT_EQ(run_on(true, t.r, carry_in, {0x50}), t.nzvc);  // NEGB
            EXPECT_EQ(cpu_state.B, t.result);
            // NEG >$4000: the memory forms share the operation.
            fresh_machine();
            poke(0x4000, {t.r});
            unpack_cc(carry_in);
            EXPECT_EQ(run_code({0x70, 0x40, 0x00}), 7u);
            EXPECT_EQ(packed_cc(), t.nzvc);
            EXPECT_EQ(read_byte(0x4000), t.result);
        }
}

// R + M + C: H is the carry out of bit 3 of the whole sum, carry in included.
TEST(ChipFlags, AdcTakesHFromTheLowDigitsAndTheCarry)
{
    struct AdcCase {
        std::uint8_t r, m;
        std::uint32_t carry_in;
        std::uint8_t result;
        std::uint32_t hnzvc;
    };
    const AdcCase cases[] = {
        {0x00, 0x0F, 0, 0x0F, 0},         {0x00, 0x0F, C, 0x10, H},
        {0x0F, 0x00, 0, 0x0F, 0},         {0x0F, 0x00, C, 0x10, H},
        {0x0F, 0x0F, C, 0x1F, H},         {0x00, 0x0E, C, 0x0F, 0},
        {0x01, 0x0E, C, 0x10, H},         {0x00, 0x00, C, 0x01, 0},
        {0x7F, 0x00, C, 0x80, H | N | V}, {0x7F, 0x7F, 0, 0xFE, H | N | V},
        {0x80, 0x7F, C, 0x00, H | Z | C}, {0x80, 0x80, 0, 0x00, Z | V | C},
        {0x80, 0x80, C, 0x01, V | C},     {0xFF, 0x00, C, 0x00, H | Z | C},
        {0xFF, 0x80, C, 0x80, H | N | C}, {0xFF, 0xFF, 0, 0xFE, H | N | C},
        {0xFF, 0xFF, C, 0xFF, H | N | C},
    };
    for (bool on_b : {false, true}) {
        const std::uint8_t opcode = on_b ? 0xC9 : 0x89;
        for (const AdcCase& t : cases) {
            SCOPED_TRACE(testing::Message() << (on_b ? "ADCB" : "ADCA") << " R=" << int(t.r) << " M=" << int(t.m)
                                            << " C=" << t.carry_in);
            // H set on entry where the sum leaves it clear: the sum rewrites it.
            EXPECT_EQ(run_on(on_b, t.r, H | t.carry_in, {opcode, t.m}), t.hnzvc);
            EXPECT_EQ(on_b ? cpu_state.B : cpu_state.A, t.result);
        }
    }
}

// 16-bit R - M: V as for bytes, on bit 15; N on bit 15, Z on all sixteen
// bits, C the borrow out of bit 15.
TEST(ChipFlags, SixteenBitSubtractionsTakeVFromTheSignedDifference)
{
    struct WordCase {
        std::uint16_t r, m, result;
        std::uint32_t nzvc;
    };
    const WordCase cases[] = {
        {0x0000, 0x0000, 0x0000, Z},         {0x0000, 0x0001, 0xFFFF, N | C},
        {0x0000, 0x7FFF, 0x8001, N | C},     {0x0000, 0x8000, 0x8000, N | V | C},
        {0x0000, 0xFFFF, 0x0001, C},         {0x7FFF, 0x8000, 0xFFFF, N | V | C},
        {0x7FFF, 0xFFFF, 0x8000, N | V | C}, {0x8000, 0x0001, 0x7FFF, V},
        {0x8000, 0x7FFF, 0x0001, V},         {0x8000, 0x8000, 0x0000, Z},
        {0xFFFF, 0x8000, 0x7FFF, 0},         {0xFFFF, 0xFFFF, 0x0000, Z},
        {0x0100, 0x0001, 0x00FF, 0},         {0x0080, 0x0100, 0xFF80, N | C},
    };
    struct Form {
        const char* name;
        std::vector<std::uint8_t> opcode;
        std::uint32_t* reg;  // nullptr: D
        bool keeps_register;
    };
    CpuState& c = cpu_state;
    const Form forms[] = {
        {"SUBD", {0x83}, nullptr, false}, {"CMPD", {0x10, 0x83}, nullptr, true},
        {"CMPX", {0x8C}, &c.X, true},     {"CMPY", {0x10, 0x8C}, &c.Y, true},
        {"CMPU", {0x11, 0x83}, &c.U, true}, {"CMPS", {0x11, 0x8C}, &c.S, true},
    };
    for (const Form& f : forms)
        for (const WordCase& t : cases)
            for (std::uint32_t carry_in : {0u, C}) {
                SCOPED_TRACE(testing::Message() << f.name << " R=" << t.r << " M=" << t.m << " C=" << carry_in);
                fresh_machine();
                if (f.reg)
                    *f.reg = t.r;
                c.A = t.r >> 8;
                c.B = t.r & 0xFF;
                unpack_cc(H | carry_in);
                std::vector<std::uint8_t> code = f.opcode;
                code.push_back(t.m >> 8);
                code.push_back(t.m & 0xFF);
                EXPECT_EQ(run_code(code), f.opcode.size() == 1 ? 4u : 5u);
                EXPECT_EQ(packed_cc(), H | t.nzvc);
                const std::uint32_t after = f.reg ? *f.reg : (c.A << 8 | c.B);
                EXPECT_EQ(after, f.keeps_register ? t.r : t.result);
            }
}

// DAA decides both corrections on A as it stands: 6 when H is set or the
// low digit is above 9; 0x60 when C is set or A is above 0x99. C stays set
// once set and is set by the high correction; V and H are not touched.
TEST(ChipFlags, DaaCorrectsBothDigitsOnTheAccumulatorAsItWas)
{
    struct DaaCase {
        std::uint8_t a;
        std::uint32_t hc_in;
        std::uint8_t result;
        std::uint32_t nzc;
    };
    const DaaCase cases[] = {
        {0x00, 0, 0x00, Z},         {0x09, 0, 0x09, 0},         {0x0A, 0, 0x10, 0},
        {0x0F, 0, 0x15, 0},         {0x3C, 0, 0x42, 0},         {0x7F, 0, 0x85, N},
        {0x90, 0, 0x90, N},         {0x99, 0, 0x99, N},         {0x9A, 0, 0x00, Z | C},
        {0xA0, 0, 0x00, Z | C},     {0xF0, 0, 0x50, C},         {0xFF, 0, 0x65, C},
        {0x00, H, 0x06, 0},         {0x94, H, 0x9A, N},         {0x99, H, 0x9F, N},
        {0x00, C, 0x60, C},         {0x80, C, 0xE0, N | C},     {0x9D, C, 0x03, C},
        {0x99, H | C, 0xFF, N | C}, {0xFF, H | C, 0x65, C},     {0x40, H | C, 0xA6, N | C},
    };
    for (const DaaCase& t : cases)
        for (std::uint32_t kept : {0u, V}) {
            SCOPED_TRACE(testing::Message() << "A=" << int(t.a) << " HC=" << t.hc_in << " V=" << kept);
            EXPECT_EQ(run_on(false, t.a, t.hc_in | kept, {0x19}), (t.hc_in & H) | kept | t.nzc);
            EXPECT_EQ(cpu_state.A, t.result);
        }
}

// The data sheet's Boolean equations (R the register, M the operand, r the
// result, bit n written Rn), against every operand and carry.
bool bit(std::uint32_t v, int n) { return v >> n & 1; }

struct SheetFlags {
    bool h, v, c;
};

SheetFlags sheet_addition(std::uint32_t r, std::uint32_t m, std::uint32_t s)
{
    const bool R7 = bit(r, 7), M7 = bit(m, 7), r7 = bit(s, 7), R3 = bit(r, 3), M3 = bit(m, 3), r3 = bit(s, 3);
    return {(R3 && M3) || (M3 && !r3) || (!r3 && R3), (R7 && M7 && !r7) || (!R7 && !M7 && r7),
            (R7 && M7) || (M7 && !r7) || (!r7 && R7)};
}

SheetFlags sheet_subtraction(std::uint32_t r, std::uint32_t m, std::uint32_t s)
{
    const bool R7 = bit(r, 7), M7 = bit(m, 7), r7 = bit(s, 7);
    return {false, (R7 && !M7 && !r7) || (!R7 && M7 && r7), (!R7 && M7) || (M7 && r7) || (r7 && !R7)};
}

TEST(ChipFlags, EveryOperandFollowsTheDataSheetEquations)
{
    fresh_machine();
    struct Op {
        const char* name;
        std::uint8_t opcode;
        bool adds, uses_carry, writes_h;
    };
    const Op ops[] = {{"ADDA", 0x8B, true, false, true}, {"ADCA", 0x89, true, true, true},
                      {"SUBA", 0x80, false, false, false}, {"SBCA", 0x82, false, true, false},
                      {"CMPA", 0x81, false, false, false}};
    for (const Op& op : ops)
        for (std::uint32_t r = 0; r < 256; ++r)
            for (std::uint32_t m = 0; m < 256; ++m)
                for (std::uint32_t carry = 0; carry < 2; ++carry) {
                    cpu_state.A = r;
                    unpack_cc(carry);
                    run_code({op.opcode, static_cast<std::uint8_t>(m)});
                    const std::uint32_t cin = op.uses_carry ? carry : 0;
                    const std::uint32_t s = (op.adds ? r + m + cin : r - m - cin) & 0xFF;
                    const SheetFlags f = op.adds ? sheet_addition(r, m, s) : sheet_subtraction(r, m, s);
                    const std::uint32_t expected = (op.writes_h && f.h ? H : 0) | (bit(s, 7) ? N : 0) |
                                                   (s == 0 ? Z : 0) | (f.v ? V : 0) | (f.c ? C : 0);
                    const std::uint32_t cc = packed_cc();
                    if (cc != expected) {
                        ADD_FAILURE() << op.name << " R=" << r << " M=" << m << " C=" << carry << ": CC "
                                      << cc << ", the data sheet " << expected;
                        return;
                    }
                }
    for (std::uint32_t m = 0; m < 256; ++m) {
        cpu_state.A = m;
        unpack_cc(0);
        run_code({0x40});  // NEGA: V = r7 and r6..r0 clear, C = any bit of r
        const std::uint32_t s = cpu_state.A;
        EXPECT_EQ(s, (0x100 - m) & 0xFF) << "NEGA M=" << m;
        const std::uint32_t expected = (bit(s, 7) ? N : 0) | (s == 0 ? Z : 0) | (s == 0x80 ? V : 0) | (s ? C : 0);
        EXPECT_EQ(packed_cc(), expected) << "NEGA M=" << m;
    }
}

}  // namespace
