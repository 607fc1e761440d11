// Operand addressing: the indexed forms with their wrap-around, register
// changes and extra cycles, the illegal post-bytes, and the I/O window
// reached through every mode.
#include <gtest/gtest.h>

#include <utility>

#include "cpu_run.h"
#include "memory/pages.h"

namespace {

struct IndexedCase {
    const char* what;
    std::vector<std::uint8_t> code;  // LDA with the post-byte, at 0x3000
    std::uint32_t x = 0x6000, y = 0x6000, u = 0x6000, s = 0x6000, a = 0, b = 0;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> memory = {};  // pointers
    std::uint32_t ea = 0;
    std::uint32_t cycles = 0;  // LDA's 4 plus the form's extra cycles
    char moved = 0;            // the index register the form changes, if any
    std::uint32_t moved_to = 0;
};

const IndexedCase indexed_cases[] = {
    {.what = ",X+ wraps", .code = {0xA6, 0x80}, .x = 0xFFFF, .ea = 0xFFFF, .cycles = 6, .moved = 'X', .moved_to = 0x0000},
    {.what = ",Y++", .code = {0xA6, 0xA1}, .y = 0x4000, .ea = 0x4000, .cycles = 7, .moved = 'Y', .moved_to = 0x4002},
    {.what = ",-U", .code = {0xA6, 0xC2}, .u = 0x4001, .ea = 0x4000, .cycles = 6, .moved = 'U', .moved_to = 0x4000},
    {.what = ",--S wraps", .code = {0xA6, 0xE3}, .s = 0x0001, .ea = 0xFFFF, .cycles = 7, .moved = 'S', .moved_to = 0xFFFF},
    {.what = ",X", .code = {0xA6, 0x84}, .x = 0x4000, .ea = 0x4000, .cycles = 4},
    {.what = "-16,X", .code = {0xA6, 0x10}, .x = 0x4010, .ea = 0x4000, .cycles = 5},
    {.what = "15,Y", .code = {0xA6, 0x2F}, .y = 0x4000, .ea = 0x400F, .cycles = 5},
    {.what = "-1,S wraps", .code = {0xA6, 0x7F}, .s = 0x0000, .ea = 0xFFFF, .cycles = 5},
    {.what = "A,X with A=$80", .code = {0xA6, 0x86}, .x = 0x4080, .a = 0x80, .ea = 0x4000, .cycles = 5},
    {.what = "B,U with B=$FF", .code = {0xA6, 0xC5}, .u = 0x4001, .b = 0xFF, .ea = 0x4000, .cycles = 5},
    {.what = "D,X with D=$FFFF", .code = {0xA6, 0x8B}, .x = 0x4001, .a = 0xFF, .b = 0xFF, .ea = 0x4000, .cycles = 8},
    {.what = "D,Y with D=$FFFF", .code = {0xA6, 0xAB}, .y = 0x4001, .a = 0xFF, .b = 0xFF, .ea = 0x4000, .cycles = 8},
    {.what = "n8,X negative", .code = {0xA6, 0x88, 0x80}, .x = 0x4080, .ea = 0x4000, .cycles = 5},
    {.what = "n16,S", .code = {0xA6, 0xE9, 0x10, 0x00}, .s = 0x3000, .ea = 0x4000, .cycles = 8},
    {.what = "n8,PCR via X bits", .code = {0xA6, 0x8C, 0x10}, .ea = 0x3013, .cycles = 5},
    {.what = "n8,PCR via Y bits", .code = {0xA6, 0xAC, 0x10}, .ea = 0x3013, .cycles = 5},
    {.what = "n8,PCR via U bits", .code = {0xA6, 0xCC, 0x10}, .ea = 0x3013, .cycles = 5},
    {.what = "n8,PCR via S bits", .code = {0xA6, 0xEC, 0xF0}, .ea = 0x2FF3, .cycles = 5},
    {.what = "n16,PCR", .code = {0xA6, 0x8D, 0x10, 0x00}, .ea = 0x4004, .cycles = 9},
    {.what = "[,X++] wraps", .code = {0xA6, 0x91}, .x = 0xFFFF, .memory = {{0xFFFF, 0x40}, {0x0000, 0x00}},
     .ea = 0x4000, .cycles = 10, .moved = 'X', .moved_to = 0x0001},
    {.what = "[,--S]", .code = {0xA6, 0xF3}, .s = 0x0002, .memory = {{0x0000, 0x40}, {0x0001, 0x00}},
     .ea = 0x4000, .cycles = 10, .moved = 'S', .moved_to = 0x0000},
    {.what = "[,Y]", .code = {0xA6, 0xB4}, .y = 0x5000, .memory = {{0x5000, 0x40}, {0x5001, 0x00}}, .ea = 0x4000, .cycles = 7},
    {.what = "[A,X]", .code = {0xA6, 0x96}, .x = 0x4FFF, .a = 0x01, .memory = {{0x5000, 0x40}, {0x5001, 0x00}},
     .ea = 0x4000, .cycles = 8},
    {.what = "[B,S]", .code = {0xA6, 0xF5}, .s = 0x5001, .b = 0xFF, .memory = {{0x5000, 0x40}, {0x5001, 0x00}},
     .ea = 0x4000, .cycles = 8},
    {.what = "[n8,U]", .code = {0xA6, 0xD8, 0x02}, .u = 0x4FFE, .memory = {{0x5000, 0x40}, {0x5001, 0x00}},
     .ea = 0x4000, .cycles = 8},
    {.what = "[n16,X]", .code = {0xA6, 0x99, 0x01, 0x00}, .x = 0x4F00, .memory = {{0x5000, 0x40}, {0x5001, 0x00}},
     .ea = 0x4000, .cycles = 11},
    {.what = "[D,S]", .code = {0xA6, 0xFB}, .s = 0x4000, .a = 0x10, .memory = {{0x5000, 0x40}, {0x5001, 0x00}},
     .ea = 0x4000, .cycles = 11},
    {.what = "[n8,PCR]", .code = {0xA6, 0x9C, 0x10}, .memory = {{0x3013, 0x40}, {0x3014, 0x00}}, .ea = 0x4000, .cycles = 8},
    {.what = "[n16,PCR]", .code = {0xA6, 0x9D, 0x1F, 0xFC}, .memory = {{0x5000, 0x40}, {0x5001, 0x00}},
     .ea = 0x4000, .cycles = 12},
    {.what = "[n] as $9F", .code = {0xA6, 0x9F, 0x50, 0x00}, .memory = {{0x5000, 0x40}, {0x5001, 0x00}}, .ea = 0x4000, .cycles = 9},
    {.what = "[n] as $BF", .code = {0xA6, 0xBF, 0x50, 0x00}, .memory = {{0x5000, 0x40}, {0x5001, 0x00}}, .ea = 0x4000, .cycles = 9},
    {.what = "[n] as $DF", .code = {0xA6, 0xDF, 0x50, 0x00}, .memory = {{0x5000, 0x40}, {0x5001, 0x00}}, .ea = 0x4000, .cycles = 9},
    {.what = "[n] as $FF", .code = {0xA6, 0xFF, 0x50, 0x00}, .memory = {{0x5000, 0x40}, {0x5001, 0x00}}, .ea = 0x4000, .cycles = 9},
};

std::uint32_t& index_register(char name)
{
    CpuState& c = cpu_state;
    return name == 'X' ? c.X : name == 'Y' ? c.Y : name == 'U' ? c.U : c.S;
}

TEST(IndexedAddressing, EveryFormFindsItsOperand)
{
    for (const IndexedCase& t : indexed_cases) {
        SCOPED_TRACE(t.what);
        fresh_machine();
        CpuState& c = cpu_state;
        c.X = t.x;
        c.Y = t.y;
        c.U = t.u;
        c.S = t.s;
        c.A = t.a;
        c.B = t.b;
        for (auto [address, byte] : t.memory)
            poke(address, {byte});
        poke(t.ea, {0xE7});
        const std::uint32_t cycles = run_code(t.code);
        EXPECT_EQ(c.A, 0xE7u);
        EXPECT_EQ(cycles, t.cycles);
        EXPECT_EQ(c.PC, 0x3000u + t.code.size());
        for (char r : {'X', 'Y', 'U', 'S'}) {
            const std::uint32_t before = r == 'X' ? t.x : r == 'Y' ? t.y : r == 'U' ? t.u : t.s;
            EXPECT_EQ(index_register(r), r == t.moved ? t.moved_to : before) << r;
        }
    }
}

// Nine forms of bits 4..0 do not exist; with every register field they
// address 0x0000, read no offset byte and cost no extra cycle.
TEST(IndexedAddressing, IllegalPostBytesAddressZero)
{
    const std::uint8_t forms[] = {0x07, 0x0A, 0x0E, 0x0F, 0x10, 0x12, 0x17, 0x1A, 0x1E};
    for (std::uint8_t registers = 0; registers < 4; ++registers)
        for (std::uint8_t form : forms) {
            const std::uint8_t post = 0x80 | (registers << 5) | form;
            SCOPED_TRACE(post);
            fresh_machine();
            cpu_state.X = cpu_state.Y = cpu_state.U = cpu_state.S = 0x4000;
            poke(0x0000, {0x3C});
            EXPECT_EQ(run_code({0xA6, post, 0x12, 0x34}), 4u);
            EXPECT_EQ(cpu_state.A, 0x3Cu);
            EXPECT_EQ(cpu_state.PC, 0x3002u);
            EXPECT_EQ(cpu_state.X | cpu_state.Y | cpu_state.U | cpu_state.S, 0x4000u);
        }
}

TEST(IndexedAddressing, IllegalPostByteMakesJmpGoToZero)
{
    fresh_machine();
    run_code({0x6E, 0x87});
    EXPECT_EQ(cpu_state.PC, 0x0000u);
}

// The cells of page 10 are moved to another bank here, so a read that
// bypassed io_read would find that bank's byte instead of the register's.
TEST(IoWindow, EveryModeReadsThroughIoRead)
{
    struct Mode {
        const char* what;
        std::vector<std::uint8_t> code;
    };
    const Mode modes[] = {
        {"direct", {0x96, 0xDA}},
        {"extended", {0xB6, 0xA7, 0xDA}},
        {",X", {0xA6, 0x84}},
        {"5-bit offset", {0xA6, 0x1F}},               // -1,X
        {"n16,X", {0xA6, 0x89, 0x00, 0x01}},          // 1,X from 0xA7D9
        {",X+", {0xA6, 0x80}},
        {"n16,PCR", {0xA6, 0x8D, 0x77, 0xD6}},        // 0x3004 + 0x77D6
        {"[n] through a RAM pointer", {0xA6, 0x9F, 0x40, 0x00}},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.what);
        fresh_machine();
        memory.page_table[10] = memory.ram_bank[7];
        memory.ram_bank[7][0x7DA] = 0x5A;
        memory.io_page[0x7DA] = 0xC3;
        cpu_state.DP = 0xA7;
        cpu_state.X = m.code[1] == 0x1F ? 0xA7DB : m.code[1] == 0x89 ? 0xA7D9 : 0xA7DA;
        poke(0x4000, {0xA7, 0xDA});
        run_code(m.code);
        memory.page_table[10] = memory.io_page;
        EXPECT_EQ(cpu_state.A, 0xC3u);
    }
}

}  // namespace
