// Branches, jumps, the stacks, transfers and the system instructions: the
// behaviour the vectors leave out (CWAI, the traps, undefined opcodes,
// register codes that act as CC, 8-bit destinations of 16-bit values).
#include <string>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "app/startup.h"
#include "devices/cassette.h"
#include "cpu/opcodes.h"
#include "cpu_run.h"
#include "support.h"
#include "memory/pages.h"
#include "app/image_file.h"

namespace {

// The conditions of opcodes 0x20..0x2F as the data sheet states them on
// the CC bits.
bool condition(int n, std::uint32_t cc)
{
    const bool N = cc & CC_N, Z = cc & CC_Z, V = cc & CC_V, C = cc & CC_C;
    const bool taken[16] = {true,  false, !C && !Z, C || Z,  !C,     C,       !Z,           Z,
                            !V,    V,     !N,       N,       N == V, N != V,  !Z && N == V, Z || N != V};
    return taken[n];
}

TEST(Branches, EveryConditionOnEveryFlagCombination)
{
    fresh_machine();
    for (int n = 0; n < 16; ++n)
        for (std::uint32_t flags = 0; flags < 16; ++flags) {
            SCOPED_TRACE(testing::Message() << "condition " << n << " flags " << flags);
            const bool taken = condition(n, flags);
            unpack_cc(flags);
            EXPECT_EQ(run_code({static_cast<std::uint8_t>(0x20 + n), 0x10}), 3u);
            EXPECT_EQ(cpu_state.PC, taken ? 0x3012u : 0x3002u);
            if (n == 0)
                continue;  // 0x10 0x20 is not a long branch
            unpack_cc(flags);
            const std::uint32_t cycles = run_code({0x10, static_cast<std::uint8_t>(0x20 + n), 0x01, 0x00});
            EXPECT_EQ(cycles, taken ? 6u : 5u);
            EXPECT_EQ(cpu_state.PC, taken ? 0x3104u : 0x3004u);
            EXPECT_EQ(packed_cc(), flags);
        }
}

// Flags made by a compare rather than by unpack_cc.
TEST(Branches, SignedAndUnsignedComparesAfterCmpa)
{
    struct Case {
        std::uint8_t a, m, branch;
        bool taken;
    };
    const Case cases[] = {
        {0x80, 0x01, 0x2D, true},   // BLT: -128 < 1
        {0x80, 0x01, 0x2E, false},  // BGT
        {0x80, 0x01, 0x22, true},   // BHI: 0x80 > 1 unsigned
        {0x01, 0x80, 0x25, true},   // BLO
        {0x7F, 0xFF, 0x2C, true},   // BGE: 127 >= -1, through an overflow
        {0x7F, 0x80, 0x2C, true},   // BGE: 127 >= -128, through an overflow
        {0x80, 0x7F, 0x2D, true},   // BLT: -128 < 127, through an overflow
        {0x05, 0x05, 0x2F, true},   // BLE on equal
        {0x05, 0x05, 0x22, false},  // BHI on equal
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << int(t.a) << " vs " << int(t.m) << " branch " << int(t.branch));
        fresh_machine();
        cpu_state.A = t.a;
        run_code({0x81, t.m, t.branch, 0x10}, 2);
        EXPECT_EQ(cpu_state.PC, t.taken ? 0x3014u : 0x3004u);
    }
}

TEST(Branches, BranchesToThemselvesLoop)
{
    fresh_machine();
    EXPECT_EQ(run_code({0x20, 0xFE}, 3), 9u);
    EXPECT_EQ(cpu_state.PC, 0x3000u);
    EXPECT_EQ(run_code({0x16, 0xFF, 0xFD}, 2), 10u);
    EXPECT_EQ(cpu_state.PC, 0x3000u);
    EXPECT_EQ(run_code({0x10, 0x21, 0xFF, 0xFC}), 5u);  // LBRN
    EXPECT_EQ(cpu_state.PC, 0x3004u);
}

TEST(Subroutines, BsrPushesTheReturnAddressBigEndian)
{
    fresh_machine();
    cpu_state.S = 0x8000;
    EXPECT_EQ(run_code({0x8D, 0x20}, 1, 0x1000), 7u);
    EXPECT_EQ(read_byte(0x7FFE), 0x10);
    EXPECT_EQ(read_byte(0x7FFF), 0x02);
    EXPECT_EQ(cpu_state.S, 0x7FFEu);
    EXPECT_EQ(cpu_state.PC, 0x1022u);
}

TEST(Subroutines, CallsJumpsAndReturns)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> code;
        std::uint32_t cycles, target, return_address;  // return 0: a jump
    };
    const Case cases[] = {
        {"JMP <$40", {0x0E, 0x40}, 3, 0x5040, 0},
        {"JMP ,X", {0x6E, 0x84}, 3, 0x4000, 0},
        {"JMP [$5100]", {0x6E, 0x9F, 0x51, 0x00}, 8, 0x4000, 0},
        {"JMP $4000", {0x7E, 0x40, 0x00}, 4, 0x4000, 0},
        {"JSR <$40", {0x9D, 0x40}, 7, 0x5040, 0x3002},
        {"JSR ,X", {0xAD, 0x84}, 7, 0x4000, 0x3002},
        {"JSR 16,X", {0xAD, 0x88, 0x10}, 8, 0x4010, 0x3003},
        {"JSR $4000", {0xBD, 0x40, 0x00}, 8, 0x4000, 0x3003},
        {"BSR", {0x8D, 0x10}, 7, 0x3012, 0x3002},
        {"LBSR", {0x17, 0x10, 0x00}, 9, 0x4003, 0x3003},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        fresh_machine();
        cpu_state.DP = 0x50;
        cpu_state.X = 0x4000;
        cpu_state.S = 0x8000;
        poke(0x5100, {0x40, 0x00});
        poke(t.target, {0x39});
        EXPECT_EQ(run_code(t.code), t.cycles);
        EXPECT_EQ(cpu_state.PC, t.target);
        if (!t.return_address) {
            EXPECT_EQ(cpu_state.S, 0x8000u);
            continue;
        }
        EXPECT_EQ(cpu_state.S, 0x7FFEu);
        frame_cycles = 0;
        execute_instruction();  // RTS
        EXPECT_EQ(frame_cycles, 5u);
        EXPECT_EQ(cpu_state.PC, t.return_address);
        EXPECT_EQ(cpu_state.S, 0x8000u);
    }
}

TEST(Stack, PshsAllThenPulsAllRestoresAndJumps)
{
    fresh_machine();
    CpuState& c = cpu_state;
    c.A = 0x11; c.B = 0x22; c.DP = 0x33; c.X = 0x4455; c.Y = 0x6677; c.U = 0x8899; c.S = 0x8000;
    unpack_cc(0x8F);
    EXPECT_EQ(run_code({0x34, 0xFF}), 17u);
    const std::uint8_t frame[] = {0x8F, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x30, 0x02};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(read_byte(0x7FF4 + i), frame[i]) << "byte " << i;
    EXPECT_EQ(c.S, 0x7FF4u);

    c.A = c.B = c.DP = c.X = c.Y = c.U = 0;
    unpack_cc(0);
    EXPECT_EQ(run_code({0x35, 0xFF}, 1, 0x3100), 17u);
    EXPECT_EQ(c.A, 0x11u); EXPECT_EQ(c.B, 0x22u); EXPECT_EQ(c.DP, 0x33u);
    EXPECT_EQ(c.X, 0x4455u); EXPECT_EQ(c.Y, 0x6677u); EXPECT_EQ(c.U, 0x8899u);
    EXPECT_EQ(packed_cc(), 0x8Fu);
    EXPECT_EQ(c.PC, 0x3002u);
    EXPECT_EQ(c.S, 0x8000u);
}

TEST(Stack, UserStackMovesTheHardwareStackPointer)
{
    fresh_machine();
    cpu_state.U = 0x6000;
    cpu_state.S = 0x1234;
    EXPECT_EQ(run_code({0x36, 0x40}), 7u);  // PSHU S
    EXPECT_EQ(read_byte(0x5FFE), 0x12);
    EXPECT_EQ(read_byte(0x5FFF), 0x34);
    cpu_state.S = 0;
    EXPECT_EQ(run_code({0x37, 0x40}), 7u);  // PULU S
    EXPECT_EQ(cpu_state.S, 0x1234u);
    EXPECT_EQ(cpu_state.U, 0x6000u);
}

TEST(Stack, PointersWrapAroundZero)
{
    fresh_machine();
    cpu_state.S = 0x0000;
    cpu_state.A = 0x77;
    EXPECT_EQ(run_code({0x34, 0x02}), 6u);  // PSHS A: its byte goes to 0xFFFF
    EXPECT_EQ(cpu_state.S, 0xFFFFu);
    poke(0xFFFF, {0x12});
    poke(0x0000, {0x34});
    EXPECT_EQ(run_code({0x35, 0x06}), 7u);  // PULS A,B
    EXPECT_EQ(cpu_state.A, 0x12u);
    EXPECT_EQ(cpu_state.B, 0x34u);
    EXPECT_EQ(cpu_state.S, 0x0001u);
}

struct TransferRegisters {
    std::uint32_t a, b, dp, x, cc;
};

struct TransferCase {
    const char* what;
    std::uint8_t opcode, post;
    TransferRegisters before, after;
};

const TransferCase transfer_cases[] = {
    {"TFR X,D", 0x1F, 0x10, {0, 0, 0, 0x1234, 0}, {0x12, 0x34, 0, 0x1234, 0}},
    {"TFR D,X", 0x1F, 0x01, {0xAB, 0xCD, 0, 0, 0}, {0xAB, 0xCD, 0, 0xABCD, 0}},
    {"TFR CC,X", 0x1F, 0xA1, {0, 0, 0, 0xFFFF, 0xD5}, {0, 0, 0, 0x00D5, 0xD5}},
    {"TFR X,CC", 0x1F, 0x1A, {0, 0, 0, 0x12C5, 0}, {0, 0, 0, 0x12C5, 0xC5}},
    {"TFR X,7 acts as CC", 0x1F, 0x17, {0, 0, 0, 0x12C5, 0}, {0, 0, 0, 0x12C5, 0xC5}},
    {"TFR X,15 acts as CC", 0x1F, 0x1F, {0, 0, 0, 0x12C5, 0}, {0, 0, 0, 0x12C5, 0xC5}},
    {"TFR 6,X reads CC", 0x1F, 0x61, {0, 0, 0, 0, 0x3C}, {0, 0, 0, 0x003C, 0x3C}},
    {"TFR 12,D reads CC", 0x1F, 0xC0, {0x55, 0x55, 0, 0, 0x85}, {0x00, 0x85, 0, 0, 0x85}},
    {"TFR A,X zero-extends", 0x1F, 0x81, {0x80, 0, 0, 0xFFFF, 0}, {0x80, 0, 0, 0x0080, 0}},
    {"TFR X,A keeps the low byte", 0x1F, 0x18, {0, 0, 0, 0x1234, 0}, {0x34, 0, 0, 0x1234, 0}},
    {"TFR D,DP keeps the low byte", 0x1F, 0x0B, {0x12, 0x34, 0, 0, 0}, {0x12, 0x34, 0x34, 0, 0}},
    {"TFR A,DP", 0x1F, 0x8B, {0x12, 0, 0, 0, 0}, {0x12, 0, 0x12, 0, 0}},
    {"EXG A,B", 0x1E, 0x89, {0x12, 0x34, 0, 0, 0}, {0x34, 0x12, 0, 0, 0}},
    {"EXG D,X", 0x1E, 0x01, {0x12, 0x34, 0, 0xABCD, 0}, {0xAB, 0xCD, 0, 0x1234, 0}},
    {"EXG A,CC", 0x1E, 0x8A, {0x0F, 0, 0, 0, 0xF0}, {0xF0, 0, 0, 0, 0x0F}},
    {"EXG D,CC", 0x1E, 0x0A, {0x12, 0x34, 0, 0, 0x05}, {0x00, 0x05, 0, 0, 0x34}},
    {"EXG X,B", 0x1E, 0x19, {0, 0x56, 0, 0x1234, 0}, {0, 0x34, 0, 0x0056, 0}},
    {"EXG DP,13", 0x1E, 0xBD, {0, 0, 0x81, 0, 0x42}, {0, 0, 0x42, 0, 0x81}},
};

TEST(Transfers, RegisterCodesDAndCcAndEightBitDestinations)
{
    for (const TransferCase& t : transfer_cases) {
        SCOPED_TRACE(t.what);
        fresh_machine();
        CpuState& c = cpu_state;
        c.A = t.before.a; c.B = t.before.b; c.DP = t.before.dp; c.X = t.before.x;
        unpack_cc(t.before.cc);
        EXPECT_EQ(run_code({t.opcode, t.post}), t.opcode == 0x1F ? 6u : 8u);
        EXPECT_EQ(c.A, t.after.a);
        EXPECT_EQ(c.B, t.after.b);
        EXPECT_EQ(c.DP, t.after.dp);
        EXPECT_EQ(c.X, t.after.x);
        EXPECT_EQ(packed_cc(), t.after.cc);
        EXPECT_EQ(c.PC, 0x3002u);
    }
}

TEST(Transfers, ProgramCounterAsSourceAndDestination)
{
    fresh_machine();
    run_code({0x1F, 0x51});  // TFR PC,X: the address after the post-byte
    EXPECT_EQ(cpu_state.X, 0x3002u);
    cpu_state.X = 0x4000;
    run_code({0x1F, 0x15});  // TFR X,PC
    EXPECT_EQ(cpu_state.PC, 0x4000u);
    run_code({0x1E, 0x15});  // EXG X,PC
    EXPECT_EQ(cpu_state.PC, 0x4000u);
    EXPECT_EQ(cpu_state.X, 0x3002u);
}

TEST(ConditionCodeInstructions, AndccOrccAndCwai)
{
    fresh_machine();
    unpack_cc(0xFF);
    EXPECT_EQ(run_code({0x1C, 0xAF}), 3u);  // ANDCC #$AF: I and F clear at once
    EXPECT_EQ(packed_cc(), 0xAFu);
    unpack_cc(0x00);
    EXPECT_EQ(run_code({0x1A, 0x50}), 3u);  // ORCC #$50
    EXPECT_EQ(packed_cc(), 0x50u);

    cpu_state.S = 0x8000;
    poke(0x7FF4, std::vector<std::uint8_t>(12, 0xEE));
    unpack_cc(0x1F);
    frame_state.stop_flag = false;
    EXPECT_EQ(run_code({0x3C, 0xEF}), 20u);  // CWAI #$EF
    EXPECT_EQ(packed_cc(), 0x0Fu);
    EXPECT_TRUE(frame_state.stop_flag);
    EXPECT_EQ(cpu_state.PC, 0x3002u);
    EXPECT_EQ(cpu_state.S, 0x8000u);  // nothing stacked before irq_entry
    for (std::uint32_t a = 0x7FF4; a < 0x8000; ++a)
        EXPECT_EQ(read_byte(a), 0xEE) << a;
}

TEST(Interrupts, SwiStacksEverythingAndRtiReturns)
{
    fresh_machine();
    CpuState& c = cpu_state;
    memory.monitor_bank[0][0xFFA] = 0x40;
    memory.monitor_bank[0][0xFFB] = 0x00;
    poke(0x4000, {0x3B});  // RTI
    c.A = 0x11; c.B = 0x22; c.DP = 0x33; c.X = 0x4455; c.Y = 0x6677; c.U = 0x8899; c.S = 0x8000;
    unpack_cc(0x01);
    EXPECT_EQ(run_code({0x3F}), 19u);
    EXPECT_EQ(c.S, 0x7FF4u);
    EXPECT_EQ(c.PC, 0x4000u);
    EXPECT_EQ(packed_cc(), 0xD1u);
    const std::uint8_t frame[] = {0x81, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x30, 0x01};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(read_byte(0x7FF4 + i), frame[i]) << "byte " << i;

    c.A = c.B = c.DP = c.X = c.Y = c.U = 0;
    frame_cycles = 0;
    execute_instruction();
    EXPECT_EQ(frame_cycles, 15u);
    EXPECT_EQ(c.A, 0x11u); EXPECT_EQ(c.B, 0x22u); EXPECT_EQ(c.DP, 0x33u);
    EXPECT_EQ(c.X, 0x4455u); EXPECT_EQ(c.Y, 0x6677u); EXPECT_EQ(c.U, 0x8899u);
    EXPECT_EQ(c.PC, 0x3001u);
    EXPECT_EQ(c.S, 0x8000u);
    EXPECT_EQ(packed_cc(), 0x81u);
}

// SWI2 and SWI3 stack the whole state as SWI does, through their own
// vectors, and leave I and F as they were; RTI comes back from either.
TEST(Interrupts, Swi2AndSwi3StackEverythingWithoutMasking)
{
    struct Case {
        const char* what;
        std::uint8_t prefix;
        std::uint32_t vector;
        std::uint8_t cc;
    };
    const Case cases[] = {
        {"SWI2, unmasked", 0x10, 0xFFF4, 0x05},
        {"SWI2, masked", 0x10, 0xFFF4, 0x50},
        {"SWI3, unmasked", 0x11, 0xFFF2, 0x0A},
        {"SWI3, masked", 0x11, 0xFFF2, 0x53},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        fresh_machine();
        CpuState& c = cpu_state;
        memory.monitor_bank[0][0xFF2] = 0x41;  // SWI3
        memory.monitor_bank[0][0xFF3] = 0x00;
        memory.monitor_bank[0][0xFF4] = 0x42;  // SWI2
        memory.monitor_bank[0][0xFF5] = 0x00;
        memory.monitor_bank[0][0xFFA] = 0x40;  // SWI
        memory.monitor_bank[0][0xFFB] = 0x00;
        poke(t.vector == 0xFFF4 ? 0x4200 : 0x4100, {0x3B});  // RTI
        c.A = 0x11; c.B = 0x22; c.DP = 0x33; c.X = 0x4455; c.Y = 0x6677; c.U = 0x8899; c.S = 0x8000;
        unpack_cc(t.cc);
        EXPECT_EQ(run_code({t.prefix, 0x3F}), 20u);
        EXPECT_EQ(c.PC, t.vector == 0xFFF4 ? 0x4200u : 0x4100u);
        EXPECT_EQ(c.S, 0x7FF4u);
        EXPECT_EQ(packed_cc(), 0x80u | t.cc);
        const std::uint8_t frame[] = {static_cast<std::uint8_t>(0x80 | t.cc), 0x11, 0x22, 0x33, 0x44, 0x55,
                                      0x66, 0x77, 0x88, 0x99, 0x30, 0x02};
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(read_byte(0x7FF4 + i), frame[i]) << "byte " << i;
        c.A = c.B = c.DP = c.X = c.Y = c.U = 0;
        execute_instruction();
        EXPECT_EQ(c.PC, 0x3002u);
        EXPECT_EQ(c.X, 0x4455u);
        EXPECT_EQ(c.S, 0x8000u);
        EXPECT_EQ(packed_cc(), 0x80u | t.cc);
    }
}

TEST(Interrupts, RtiWithEClearPullsOnlyCcAndPc)
{
    fresh_machine();
    CpuState& c = cpu_state;
    c.S = 0x7000;
    c.A = 0x99;
    poke(0x7000, {0x05, 0x12, 0x34, 0x56});
    EXPECT_EQ(run_code({0x3B}), 6u);
    EXPECT_EQ(packed_cc(), 0x05u);
    EXPECT_EQ(c.PC, 0x1234u);
    EXPECT_EQ(c.S, 0x7003u);
    EXPECT_EQ(c.A, 0x99u);
}

TEST(Traps, SkipTrapPassesOverOneByteUnread)
{
    fresh_machine();
    cpu_state.A = 0x42;
    EXPECT_EQ(run_code({0x01, 0x10}, 1, 0x1000), 2u);
    EXPECT_EQ(cpu_state.PC, 0x1002u);
    EXPECT_EQ(cpu_state.A, 0x42u);
}

TEST(Traps, CassetteTrapAwayFromTheMonitorRoutineDoesNothing)
{
    fresh_machine();
    cpu_state.A = 0x42;
    const cell before = cell_at(0x2045);
    EXPECT_EQ(run_code({0x02}, 1, 0x1000), 0u);
    EXPECT_EQ(cpu_state.PC, 0x1001u);
    EXPECT_EQ(cpu_state.A, 0x42u);
    EXPECT_EQ(cell_at(0x2045), before);
}

// The patched monitor routine as the ROM calls it: JSR to 0xF3FD, the trap
// serves one tape bit, the RTS after it returns.
TEST(Traps, CassetteTrapInTheMonitorServesATapeBit)
{
    fresh_machine();
    patch_monitor();
    const std::string path = temp_dir() + "/one.k7";
    write_file(path, Image{0x80});
    ASSERT_TRUE(insert_tape(path.c_str()));
    cpu_state.S = 0x8000;
    poke(0x2045, {0x01});
    EXPECT_EQ(run_code({0xBD, 0xF3, 0xFD}, 3), 8u + 0u + 5u);  // JSR, trap, RTS
    EXPECT_EQ(cpu_state.A, 0xFFu);
    EXPECT_EQ(cell_at(0x2045), 0x03u);
    EXPECT_EQ(cpu_state.PC, 0x3003u);
    EXPECT_EQ(cpu_state.S, 0x8000u);
    close_tape();
}

// The dispatch against the instruction set's own table: every opcode with a
// row takes time, and every other unprefixed byte is a one-byte instruction
// of no cycles. The two traps have tests of their own.
TEST(Dispatch, DefinedOpcodesAreExactlyTheInstructionSet)
{
    for (int page = 0; page < 3; ++page)
        for (int code = 0; code < 256; ++code) {
            if (page == 0 && (code == 0x01 || code == 0x02 || code == 0x10 || code == 0x11))
                continue;
            SCOPED_TRACE("page " + std::to_string(page) + " code " + std::to_string(code));
            const bool defined = opcode_pages[page][code].mnemonic != nullptr;
            fresh_machine();
            std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(code), 0x00, 0x00, 0x00};
            if (page > 0)
                bytes.insert(bytes.begin(), page == 1 ? 0x10 : 0x11);
            const std::uint32_t cycles = run_code(bytes);
            if (defined) {
                EXPECT_GE(cycles, 2u);
            } else {
                EXPECT_EQ(cycles, 0u);
                EXPECT_EQ(cpu_state.PC, 0x3001u + (page > 0));
            }
        }
}

TEST(Dispatch, UndefinedBytesAfterAPrefixAreFreeTwoByteInstructions)
{
    fresh_machine();
    for (int page = 1; page < 3; ++page)
        for (int code = 0; code < 256; ++code) {
            if (opcode_pages[page][code].mnemonic)
                continue;
            cpu_state.A = 0x42;
            const std::uint8_t prefix = page == 1 ? 0x10 : 0x11;
            EXPECT_EQ(run_code({prefix, static_cast<std::uint8_t>(code), 0x12}), 0u) << code;
            EXPECT_EQ(cpu_state.PC, 0x3002u) << code;
        }
}

}  // namespace
