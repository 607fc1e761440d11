#include "cpu/cpu_state.h"

#include "cpu/execute.h"
#include "cpu/stack.h"

CpuState cpu_state{};
std::uint32_t frame_cycles = 0;
std::uint32_t instruction_start_cycles = 0;
std::array<Handler, 256> extra_opcodes{};

void pack_cc()
{
    Core c = load_core();
    cpu_state.CC = core_cc(c);
}

void unpack_cc(std::uint32_t v)
{
    Core c = load_core();
    set_core_cc(c, v);
    store_core(c);
    cpu_state.CC = v;
}

namespace {

void publish(std::uint32_t pc, std::uint32_t start, std::uint32_t cycles)
{
    cpu_state.PC = pc;
    instruction_start_cycles = start;
    frame_cycles = cycles;
}

}  // namespace

std::uint8_t io_read_from(std::uint32_t pc, std::uint32_t start, std::uint32_t cycles, std::uint32_t address)
{
    publish(pc, start, cycles);
    return io_read(address);
}

std::uint32_t read_word_split_from(std::uint32_t pc, std::uint32_t start, std::uint32_t cycles,
                                   std::uint32_t address)
{
    publish(pc, start, cycles);
    return read_word_split(address);
}

void store_byte_special_from(std::uint32_t pc, std::uint32_t start, std::uint32_t cycles, std::uint32_t address,
                             std::uint8_t value)
{
    publish(pc, start, cycles);
    store_byte_special(address, value);
}

void store_word_split_from(std::uint32_t pc, std::uint32_t start, std::uint32_t cycles, std::uint32_t address,
                           std::uint32_t w)
{
    publish(pc, start, cycles);
    store_word_split(address, w);
}

void irq_entry()
{
    Core c = load_core();
    stack_entire_state(c);
    c.PC = read8(c, 0xFFF8) * 256u + read8(c, 0xFFF9);
    set_core_cc(c, core_cc(c) | CC_I);
    c.cycles += 19;
    store_core(c);
    cpu_state.CC = core_cc(c);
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

namespace {

// The skipped byte is not read, so it may be anything, an I/O address too.
void skip_trap()
{
    cpu_state.PC = (cpu_state.PC + 1) & 0xFFFF;
    frame_cycles += 2;
}

// The service itself checks that it was reached from the monitor's routine.
void cassette_trap()
{
    cassette_read_bit();
}

}  // namespace

// The two opcodes this emulator adds to the 6809 set: 0x01 skips a byte, and
// 0x02 is the cassette trap that start-up places in the monitor's
// bit-reading routine.
void build_dispatch_tables()
{
    CpuState& c = cpu_state;
    c.efi_bits = c.v_value = c.h_value = c.n_value = c.zc_value = 0;
    extra_opcodes.fill(nullptr);
    extra_opcodes[0x01] = skip_trap;
    extra_opcodes[0x02] = cassette_trap;
}
