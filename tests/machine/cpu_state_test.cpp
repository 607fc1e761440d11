#include <gtest/gtest.h>

#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "memory/pages.h"
#include "machine_support.h"

TEST(ConditionCodes, PackAfterUnpackGivesEveryByteBack)
{
    fresh_machine();
    for (std::uint32_t v = 0; v < 256; ++v) {
        unpack_cc(v);
        cpu_state.CC = 0x1234;
        pack_cc();
        EXPECT_EQ(cpu_state.CC, v) << "CC " << v;
    }
}

TEST(Interrupt, IrqStacksTheWholeStateWithEAndSetsI)
{
    fresh_machine();
    poke(0xFFF8, {0x00, 0x00});  // page 15 is the monitor: write the cells
    memory.monitor_bank[0][0xFF8] = 0xE1;
    memory.monitor_bank[0][0xFF9] = 0x23;
    CpuState& c = cpu_state;
    c.A = 0x11; c.B = 0x22; c.X = 0x3344; c.Y = 0x5566; c.U = 0x7788;
    c.DP = 0x99; c.PC = 0xABCD; c.S = 0x8000;
    unpack_cc(0x05);
    frame_cycles = 100;
    irq_entry();
    const std::uint8_t expected[] = {0x85, 0x11, 0x22, 0x99, 0x33, 0x44,
                                     0x55, 0x66, 0x77, 0x88, 0xAB, 0xCD};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(read_byte(0x7FF4 + i), expected[i]) << "byte " << i;
    EXPECT_EQ(c.S, 0x7FF4u);
    pack_cc();
    EXPECT_EQ(c.CC, 0x95u);
    EXPECT_EQ(c.PC, 0xE123u);
    EXPECT_EQ(frame_cycles, 119u);
}

TEST(Interrupt, StackPointerWrapsBelowZero)
{
    fresh_machine();
    cpu_state.S = 0x0000;
    cpu_state.PC = 0x1234;
    irq_entry();
    EXPECT_EQ(cpu_state.S, 0xFFF4u);  // the pushes into ROM pages were dropped
}

TEST(Dispatch, UndefinedOpcodesAreOneByteAndFree)
{
    fresh_machine();
    const std::uint8_t undefined[] = {0x05, 0x0B, 0x14, 0x15, 0x18, 0x1B, 0x38, 0x3E,
                                      0x41, 0x42, 0x45, 0x4B, 0x4E, 0x51, 0x52, 0x55, 0x5B,
                                      0x5E, 0x61, 0x62, 0x65, 0x6B, 0x71, 0x72, 0x75, 0x7B,
                                      0x87, 0x8F, 0xC7, 0xCD, 0xCF};
    std::vector<std::uint8_t> run(std::begin(undefined), std::end(undefined));
    poke(0x3000, run);
    cpu_state.PC = 0x3000;
    for (std::size_t i = 0; i < run.size(); ++i)
        execute_instruction();
    EXPECT_EQ(cpu_state.PC, 0x3000u + run.size());
    EXPECT_EQ(frame_cycles, 0u);
}

TEST(Dispatch, PrefixesDoNotChain)
{
    fresh_machine();
    poke(0x3000, {0x10, 0x10, 0x11, 0x11, 0x10, 0x3E, 0x11, 0x3E});
    cpu_state.PC = 0x3000;
    for (int i = 0; i < 4; ++i)
        execute_instruction();
    EXPECT_EQ(cpu_state.PC, 0x3008u);
    EXPECT_EQ(frame_cycles, 0u);
}

TEST(Reset, LoadsVectorAndMasksInterruptsKeepingOtherRegisters)
{
    fresh_machine();
    memory.monitor_bank[0][0xFFE] = 0xF1;
    memory.monitor_bank[0][0xFFF] = 0x00;
    cpu_state.A = 1; cpu_state.B = 2; cpu_state.X = 3; cpu_state.Y = 4; cpu_state.U = 5;
    cpu_state.DP = 0x20; cpu_state.S = 0x1234;
    cpu_reset();
    pack_cc();
    EXPECT_EQ(cpu_state.PC, 0xF100u);
    EXPECT_EQ(cpu_state.CC, 0xFFu);
    EXPECT_EQ(cpu_state.S, 0x8000u);
    EXPECT_EQ(cpu_state.DP, 0u);
    EXPECT_EQ(cpu_state.A + cpu_state.B + cpu_state.X + cpu_state.Y + cpu_state.U, 15u);
}
