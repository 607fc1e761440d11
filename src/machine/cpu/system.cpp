// Instructions that move the processor's own state: pushes and pulls of any
// register set, TFR and EXG, the CC instructions, CWAI, SWI, RTI and NOP, and
// the two opcodes this emulator adds to the 6809 set: 0x01 skips a byte, and
// 0x02 is the cassette trap that start-up places in the monitor's bit-reading
// routine. These are the only handlers that pack CC, and only because they
// read or write it whole.
#include <bit>

#include "frame/frame.h"
#include "cpu/addressing.h"
#include "cpu/instructions.h"
#include "cpu/stack.h"
#include "devices/cassette.h"

namespace {

// Post-byte bits: PC, other stack pointer, Y, X (two bytes each), DP, B, A,
// CC (one byte each); 5 cycles plus one per byte moved.
constexpr std::array<std::uint8_t, 256> stack_cycle_table = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned post = 0; post < 256; ++post)
        t[post] = static_cast<std::uint8_t>(5 + std::popcount(post) + std::popcount(post & 0xF0));
    return t;
}();

inline std::uint32_t stack_cycles(std::uint32_t post)
{
    return stack_cycle_table[post];
}

template <bool User>
void push_registers()
{
    CpuState& c = cpu_state;
    const std::uint32_t post = fetch_byte();
    std::uint32_t& sp = User ? c.U : c.S;
    const std::uint32_t other = User ? c.S : c.U;
    if (post & 0x80) push_word(sp, c.PC);
    if (post & 0x40) push_word(sp, other);
    if (post & 0x20) push_word(sp, c.Y);
    if (post & 0x10) push_word(sp, c.X);
    if (post & 0x08) push_byte(sp, c.DP);
    if (post & 0x04) push_byte(sp, c.B);
    if (post & 0x02) push_byte(sp, c.A);
    if (post & 0x01) {
        pack_cc();
        push_byte(sp, c.CC);
    }
    frame_cycles += stack_cycles(post);
}

template <bool User>
void pull_registers()
{
    CpuState& c = cpu_state;
    const std::uint32_t post = fetch_byte();
    std::uint32_t& sp = User ? c.U : c.S;
    std::uint32_t& other = User ? c.S : c.U;
    if (post & 0x01) unpack_cc(pull_byte(sp));
    if (post & 0x02) c.A = pull_byte(sp);
    if (post & 0x04) c.B = pull_byte(sp);
    if (post & 0x08) c.DP = pull_byte(sp);
    if (post & 0x10) c.X = pull_word(sp);
    if (post & 0x20) c.Y = pull_word(sp);
    if (post & 0x40) other = pull_word(sp);
    if (post & 0x80) c.PC = pull_word(sp);
    frame_cycles += stack_cycles(post);
}

// TFR/EXG register codes: 0 is D, the table names X, Y, U, S, PC, A, B and
// DP, and every other code reads and writes CC.
inline std::uint32_t register_value(std::uint32_t code)
{
    CpuState& c = cpu_state;
    if (code == 0)
        return (c.A << 8) | c.B;
    if (const std::uint32_t* r = register_code_table[code])
        return *r;
    pack_cc();
    return c.CC;
}

// The 8-bit registers (codes 8..15) keep the low byte of a 16-bit value,
// so A, B and DP never leave 0..0xFF; an 8-bit value arrives zero-extended.
inline void set_register(std::uint32_t code, std::uint32_t v)
{
    CpuState& c = cpu_state;
    if (code == 0) {
        c.A = (v >> 8) & 0xFF;
        c.B = v & 0xFF;
    } else if (std::uint32_t* r = register_code_table[code]) {
        *r = (code & 8) ? (v & 0xFF) : v;
    } else {
        unpack_cc(v & 0xFF);
    }
}

void transfer()
{
    const std::uint32_t post = fetch_byte();
    set_register(post & 0x0F, register_value(post >> 4));
    frame_cycles += 6;
}

void exchange()
{
    const std::uint32_t post = fetch_byte();
    const std::uint32_t first = register_value(post >> 4);
    const std::uint32_t second = register_value(post & 0x0F);
    set_register(post >> 4, second);
    set_register(post & 0x0F, first);
    frame_cycles += 8;
}

void or_cc()
{
    const std::uint32_t m = fetch_byte();
    pack_cc();
    unpack_cc(cpu_state.CC | m);
    frame_cycles += 3;
}

void and_cc()
{
    const std::uint32_t m = fetch_byte();
    pack_cc();
    unpack_cc(cpu_state.CC & m);
    frame_cycles += 3;
}

// CWAI stacks nothing here: the frame loop stops the frame's bursts and
// its next interrupt, if unmasked, stacks the whole state with E set.
void clear_and_wait()
{
    const std::uint32_t m = fetch_byte();
    pack_cc();
    unpack_cc(cpu_state.CC & m);
    frame_cycles += 20;
    frame_state.stop_flag = true;
}

void software_interrupt()
{
    CpuState& c = cpu_state;
    stack_entire_state();
    unpack_cc(c.CC | CC_I | CC_F);
    c.PC = read_word(0xFFFA);
    frame_cycles += 19;
}

// E in the pulled CC says whether the frame holds every register (IRQ,
// SWI) or only CC and PC.
void return_from_interrupt()
{
    CpuState& c = cpu_state;
    const std::uint32_t cc = pull_byte(c.S);
    unpack_cc(cc);
    if (cc & CC_E) {
        c.A = pull_byte(c.S);
        c.B = pull_byte(c.S);
        c.DP = pull_byte(c.S);
        c.X = pull_word(c.S);
        c.Y = pull_word(c.S);
        c.U = pull_word(c.S);
        frame_cycles += 15;
    } else {
        frame_cycles += 6;
    }
    c.PC = pull_word(c.S);
}

void no_operation()
{
    frame_cycles += 2;
}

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

void install_system()
{
    opcode_table[0x34] = push_registers<false>;
    opcode_table[0x35] = pull_registers<false>;
    opcode_table[0x36] = push_registers<true>;
    opcode_table[0x37] = pull_registers<true>;
    opcode_table[0x1E] = exchange;
    opcode_table[0x1F] = transfer;
    opcode_table[0x1A] = or_cc;
    opcode_table[0x1C] = and_cc;
    opcode_table[0x3C] = clear_and_wait;
    opcode_table[0x3F] = software_interrupt;
    opcode_table[0x3B] = return_from_interrupt;
    opcode_table[0x12] = no_operation;
    opcode_table[0x01] = skip_trap;
    opcode_table[0x02] = cassette_trap;
}
