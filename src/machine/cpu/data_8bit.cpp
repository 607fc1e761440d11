// The 8-bit data instructions: accumulator-memory operations (opcodes
// 0x80..0xFF, A in the 0x80..0xBF half, B in the 0xC0..0xFF half, one column
// per mode) and the read-modify-write operations on A (0x4n), B (0x5n) or a
// byte of memory (0x0n direct, 0x6n indexed, 0x7n extended).
//
// Each operation is one inline function writing the flag holders with raw
// results; a handler template per mode wraps it, so every opcode is a
// straight-line copy of operand step, operation and cycle count.
#include "cpu/addressing.h"
#include "cpu/flags.h"
#include "cpu/instructions.h"

namespace {

enum class Reg { A, B };

template <Reg R>
inline std::uint32_t& accumulator()
{
    if constexpr (R == Reg::A) return cpu_state.A;
    else return cpu_state.B;
}

// ---- Accumulator-memory operations: R is A or B, m the operand byte.

inline void load(std::uint32_t& r, std::uint32_t m) { r = m; set_nz8_clear_v(m); }
inline void and_with(std::uint32_t& r, std::uint32_t m) { r &= m; set_nz8_clear_v(r); }
inline void exclusive_or(std::uint32_t& r, std::uint32_t m) { r ^= m; set_nz8_clear_v(r); }
inline void or_with(std::uint32_t& r, std::uint32_t m) { r |= m; set_nz8_clear_v(r); }
inline void bit_test(std::uint32_t& r, std::uint32_t m) { set_nz8_clear_v(r & m); }

// Sums and differences go into the holders unmasked: bit 8 is the carry
// or borrow, and a negative difference sets every bit above bit 7.
inline void add_flags(std::uint32_t r, std::uint32_t m, std::uint32_t h_left, std::uint32_t h_right,
                      std::uint32_t sum)
{
    CpuState& c = cpu_state;
    c.h_left = h_left;
    c.h_right = h_right;
    c.v_accumulator = r;
    c.v_operand = m;
    c.n_value = c.zc_value = c.v_result = sum;
}

// The overflow test is the one of an addition, R + ~M + (1 - C) being the
// same sum as R - M - C: with ~M as the operand V comes out as the chip's,
// R and M of opposite signs and the result's sign not R's, for every M.
inline void subtract_flags(std::uint32_t r, std::uint32_t m, std::uint32_t difference)
{
    CpuState& c = cpu_state;
    c.v_accumulator = r;
    c.v_operand = ~m;
    c.n_value = c.zc_value = c.v_result = difference;
}

inline void add(std::uint32_t& r, std::uint32_t m)
{
    const std::uint32_t sum = r + m;
    add_flags(r, m, r, m, sum);
    r = sum & 0xFF;
}

// The carry into bit 4 is bit 4 of r ^ m ^ sum. The two nibble holders
// cannot take r and m + C (a nibble 0xF plus the carry would wrap to 0 and
// lose H), so both take that bit in their bit 3, whose doubling carries
// into bit 4 exactly when H is set.
inline void add_with_carry(std::uint32_t& r, std::uint32_t m)
{
    const std::uint32_t sum = r + m + carry_bit();
    const std::uint32_t half = (r ^ m ^ sum) >> 1;
    add_flags(r, m, half, half, sum);
    r = sum & 0xFF;
}

inline void subtract(std::uint32_t& r, std::uint32_t m)
{
    const std::uint32_t difference = r - m;
    subtract_flags(r, m, difference);
    r = difference & 0xFF;
}

inline void subtract_with_carry(std::uint32_t& r, std::uint32_t m)
{
    const std::uint32_t difference = r - m - carry_bit();
    subtract_flags(r, m, difference);
    r = difference & 0xFF;
}

inline void compare(std::uint32_t& r, std::uint32_t m) { subtract_flags(r, m, r - m); }

template <auto Operation, Reg R, Mode M>
void accumulator_op()
{
    Operation(accumulator<R>(), read_operand8<M>());
    frame_cycles += 2 + mode_cycles(M);
}

template <Reg R, Mode M>
void store_accumulator()
{
    const std::uint32_t address = operand_address<M>();
    const std::uint32_t r = accumulator<R>();
    store_byte(address, static_cast<std::uint8_t>(r));
    set_nz8_clear_v(r);
    frame_cycles += 2 + mode_cycles(M);
}

// Opcodes of the immediate form: A at 0x80 | low, B at 0xC0 | low; the
// direct, indexed and extended forms follow 0x10 apart.
template <auto Operation>
void install_accumulator_op(std::uint32_t low)
{
    opcode_table[0x80 | low] = accumulator_op<Operation, Reg::A, Mode::Immediate>;
    opcode_table[0x90 | low] = accumulator_op<Operation, Reg::A, Mode::Direct>;
    opcode_table[0xA0 | low] = accumulator_op<Operation, Reg::A, Mode::Indexed>;
    opcode_table[0xB0 | low] = accumulator_op<Operation, Reg::A, Mode::Extended>;
    opcode_table[0xC0 | low] = accumulator_op<Operation, Reg::B, Mode::Immediate>;
    opcode_table[0xD0 | low] = accumulator_op<Operation, Reg::B, Mode::Direct>;
    opcode_table[0xE0 | low] = accumulator_op<Operation, Reg::B, Mode::Indexed>;
    opcode_table[0xF0 | low] = accumulator_op<Operation, Reg::B, Mode::Extended>;
}

// ---- Read-modify-write operations: m is the old byte, the result the new.

// NEG is 0 - M: V is set for M = 0x80 alone, whose negation is itself.
inline std::uint32_t negate(std::uint32_t m)
{
    CpuState& c = cpu_state;
    const std::uint32_t r = 0u - m;
    c.v_accumulator = 0;
    c.v_operand = ~m;
    c.n_value = c.zc_value = c.v_result = r;
    return r & 0xFF;
}

inline std::uint32_t complement(std::uint32_t m)
{
    const std::uint32_t t = ~m & 0xFF;
    cpu_state.n_value = t;
    cpu_state.zc_value = t + 0x100;
    clear_v();
    return t;
}

inline std::uint32_t shift_right_flags(std::uint32_t m, std::uint32_t t)
{
    cpu_state.n_value = t;
    cpu_state.zc_value = ((m & 1) << 8) | t;
    return t;
}

inline std::uint32_t logical_shift_right(std::uint32_t m)
{
    const std::uint32_t t = m >> 1;
    cpu_state.zc_value = ((m & 1) << 8) | t;
    cpu_state.n_value = 0;
    return t;
}

inline std::uint32_t rotate_right(std::uint32_t m) { return shift_right_flags(m, (m >> 1) | (carry_bit() << 7)); }
inline std::uint32_t arithmetic_shift_right(std::uint32_t m) { return shift_right_flags(m, (m >> 1) | (m & 0x80)); }

// V of a left shift is bit 7 XOR bit 6 of m: with v_operand = v_accumulator
// the test reduces to bit 7 of m XOR bit 7 of the result.
inline std::uint32_t shift_left_flags(std::uint32_t m, std::uint32_t r)
{
    CpuState& c = cpu_state;
    c.v_operand = c.v_accumulator = m;
    c.n_value = c.zc_value = c.v_result = r;
    return r & 0xFF;
}

inline std::uint32_t shift_left(std::uint32_t m) { return shift_left_flags(m, m << 1); }
inline std::uint32_t rotate_left(std::uint32_t m) { return shift_left_flags(m, (m << 1) | carry_bit()); }

// INC and DEC keep C; the fixed v_operand makes V fire only at 0x7F and 0x80.
inline std::uint32_t step_flags(std::uint32_t m, std::uint32_t operand, std::uint32_t t)
{
    CpuState& c = cpu_state;
    c.v_accumulator = m;
    c.v_operand = operand;
    c.n_value = c.v_result = t;
    keep_c(t);
    return t;
}

inline std::uint32_t decrement(std::uint32_t m) { return step_flags(m, 0x80, (m - 1) & 0xFF); }
inline std::uint32_t increment(std::uint32_t m) { return step_flags(m, 0, (m + 1) & 0xFF); }

inline std::uint32_t test(std::uint32_t m)
{
    set_nz8_clear_v(m);
    return m;
}

inline std::uint32_t clear(std::uint32_t)
{
    cpu_state.n_value = 0;
    cpu_state.zc_value = 0;
    clear_v();
    return 0;
}

template <auto Operation, Reg R>
void modify_accumulator()
{
    std::uint32_t& r = accumulator<R>();
    r = Operation(r);
    frame_cycles += 2;
}

template <auto Operation, Mode M>
void modify_memory()
{
    const std::uint32_t address = operand_address<M>();
    store_byte(address, static_cast<std::uint8_t>(Operation(read_byte(address))));
    frame_cycles += 4 + mode_cycles(M);
}

// TST reads and writes nothing back.
template <Mode M>
void test_memory()
{
    test(read_operand8<M>());
    frame_cycles += 4 + mode_cycles(M);
}

// CLR writes without reading: a clear of 0xA7DA has no read side effect.
template <Mode M>
void clear_memory()
{
    store_byte(operand_address<M>(), static_cast<std::uint8_t>(clear(0)));
    frame_cycles += 4 + mode_cycles(M);
}

template <auto Operation>
void install_modify_op(std::uint32_t low)
{
    opcode_table[0x00 | low] = modify_memory<Operation, Mode::Direct>;
    opcode_table[0x40 | low] = modify_accumulator<Operation, Reg::A>;
    opcode_table[0x50 | low] = modify_accumulator<Operation, Reg::B>;
    opcode_table[0x60 | low] = modify_memory<Operation, Mode::Indexed>;
    opcode_table[0x70 | low] = modify_memory<Operation, Mode::Extended>;
}

}  // namespace

void install_data_8bit()
{
    install_accumulator_op<subtract>(0x0);
    install_accumulator_op<compare>(0x1);
    install_accumulator_op<subtract_with_carry>(0x2);
    install_accumulator_op<and_with>(0x4);
    install_accumulator_op<bit_test>(0x5);
    install_accumulator_op<load>(0x6);
    install_accumulator_op<exclusive_or>(0x8);
    install_accumulator_op<add_with_carry>(0x9);
    install_accumulator_op<or_with>(0xA);
    install_accumulator_op<add>(0xB);

    opcode_table[0x97] = store_accumulator<Reg::A, Mode::Direct>;
    opcode_table[0xA7] = store_accumulator<Reg::A, Mode::Indexed>;
    opcode_table[0xB7] = store_accumulator<Reg::A, Mode::Extended>;
    opcode_table[0xD7] = store_accumulator<Reg::B, Mode::Direct>;
    opcode_table[0xE7] = store_accumulator<Reg::B, Mode::Indexed>;
    opcode_table[0xF7] = store_accumulator<Reg::B, Mode::Extended>;

    install_modify_op<negate>(0x0);
    install_modify_op<complement>(0x3);
    install_modify_op<logical_shift_right>(0x4);
    install_modify_op<rotate_right>(0x6);
    install_modify_op<arithmetic_shift_right>(0x7);
    install_modify_op<shift_left>(0x8);
    install_modify_op<rotate_left>(0x9);
    install_modify_op<decrement>(0xA);
    install_modify_op<increment>(0xC);
    install_modify_op<test>(0xD);
    install_modify_op<clear>(0xF);
    opcode_table[0x0D] = test_memory<Mode::Direct>;
    opcode_table[0x6D] = test_memory<Mode::Indexed>;
    opcode_table[0x7D] = test_memory<Mode::Extended>;
    opcode_table[0x0F] = clear_memory<Mode::Direct>;
    opcode_table[0x6F] = clear_memory<Mode::Indexed>;
    opcode_table[0x7F] = clear_memory<Mode::Extended>;
}
