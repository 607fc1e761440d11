#include "cpu/cpu_state.h"

#include "cpu/instructions.h"
#include "cpu/stack.h"
#include "memory/pages.h"

CpuState cpu_state{};
std::uint32_t frame_cycles = 0;

std::array<Handler, 256> opcode_table{};
std::array<Handler, 256> page2_table{};
std::array<Handler, 256> page3_table{};
std::array<Handler, 256> indexed_table{};
std::array<std::uint32_t*, 16> register_code_table{};

void pack_cc()
{
    CpuState& c = cpu_state;
    const std::uint32_t carry = (c.zc_value >> 8) & 1;
    const std::uint32_t zero = (c.zc_value & 0xFF) == 0 ? CC_Z : 0;
    const std::uint32_t negative = (c.n_value & 0x80) >> 4;
    const std::uint32_t overflow =
        ((~(c.v_operand ^ c.v_accumulator) & (c.v_accumulator ^ c.v_result)) & 0x80) >> 6;
    const std::uint32_t half = (((c.h_left & 0x0F) + (c.h_right & 0x0F)) & 0x10) << 1;
    c.CC = carry | zero | negative | overflow | half | c.efi_bits;
}

void unpack_cc(std::uint32_t v)
{
    CpuState& c = cpu_state;
    c.CC = v;
    c.v_operand = 0;
    c.v_accumulator = 0;
    c.v_result = (v & CC_V) << 6;
    c.zc_value = ((v & CC_C) << 8) | (4 - (v & CC_Z));
    c.n_value = (v & CC_N) << 4;
    c.h_left = c.h_right = (v & CC_H) >> 2;
    c.efi_bits = v & 0xD0;
}

void undefined_op() {}

void irq_entry()
{
    CpuState& c = cpu_state;
    stack_entire_state();
    c.PC = read_byte(0xFFF8) * 256u + read_byte(0xFFF9);
    unpack_cc(c.CC | CC_I);
    frame_cycles += 19;
}

void reload_reset_vector()
{
    cpu_state.PC = read_byte(0xFFFE) * 256u + read_byte(0xFFFF);
}

void cpu_reset()
{
    reload_reset_vector();
    cpu_state.DP = 0;
    cpu_state.S = 0x8000;
    unpack_cc(0xFF);
}

static void prefix_page2()
{
    const std::uint32_t pc = cpu_state.PC;
    cpu_state.PC = (pc + 1) & 0xFFFF;
    page2_table[read_byte_at(pc)]();
}

static void prefix_page3()
{
    const std::uint32_t pc = cpu_state.PC;
    cpu_state.PC = (pc + 1) & 0xFFFF;
    page3_table[read_byte_at(pc)]();
}

void build_dispatch_tables()
{
    CpuState& c = cpu_state;
    c.efi_bits = c.v_result = c.n_value = c.v_operand = c.v_accumulator = c.zc_value = 0;
    register_code_table.fill(nullptr);
    register_code_table[1] = &c.X;
    register_code_table[2] = &c.Y;
    register_code_table[3] = &c.U;
    register_code_table[4] = &c.S;
    register_code_table[5] = &c.PC;
    register_code_table[8] = &c.A;
    register_code_table[9] = &c.B;
    register_code_table[11] = &c.DP;
    opcode_table.fill(undefined_op);
    page2_table.fill(undefined_op);
    page3_table.fill(undefined_op);
    opcode_table[0x10] = prefix_page2;
    opcode_table[0x11] = prefix_page3;
    install_instructions();
}
