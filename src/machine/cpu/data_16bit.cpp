// The 16-bit data instructions (loads, stores, ADDD, SUBD and the compares
// of D, X, Y, U and S, spread over the three opcode pages) and the odd ones
// out: LEA, MUL, SEX, ABX and DAA.
//
// 16-bit results keep the 8-bit holder scheme: N and V are tested on the
// high bytes, and Z on the OR of both bytes, so pack_cc needs no 16-bit case.
#include "cpu/addressing.h"
#include "cpu/flags.h"
#include "cpu/instructions.h"

namespace {

enum class Word { D, X, Y, U, S };

template <Word R>
inline std::uint32_t word_register()
{
    CpuState& c = cpu_state;
    if constexpr (R == Word::D) return (c.A << 8) | c.B;
    else if constexpr (R == Word::X) return c.X;
    else if constexpr (R == Word::Y) return c.Y;
    else if constexpr (R == Word::U) return c.U;
    else return c.S;
}

template <Word R>
inline void set_word_register(std::uint32_t w)
{
    CpuState& c = cpu_state;
    if constexpr (R == Word::D) {
        c.A = (w >> 8) & 0xFF;
        c.B = w & 0xFF;
    } else if constexpr (R == Word::X) c.X = w;
    else if constexpr (R == Word::Y) c.Y = w;
    else if constexpr (R == Word::U) c.U = w;
    else c.S = w;
}

template <Word R>
inline void load(std::uint32_t m)
{
    set_word_register<R>(m);
    set_nz16_clear_v(m);
}

// hi keeps the carry in bit 8, so zc_value = hi | low byte gives C and the
// 16-bit Z at once.
inline void add_d(std::uint32_t m)
{
    CpuState& c = cpu_state;
    const std::uint32_t sum = ((c.A << 8) | c.B) + m;
    const std::uint32_t high = sum >> 8;
    c.v_accumulator = c.A;
    c.v_operand = m >> 8;
    c.n_value = c.v_result = high;
    c.zc_value = high | (sum & 0xFF);
    c.A = high & 0xFF;
    c.B = sum & 0xFF;
}

// A borrow leaves every bit above 15 set, which the unsigned shift carries
// into bit 8 of hi. As in the 8-bit subtractions the overflow test takes
// the complemented operand: bit 15 of ~m lands in bit 7 of its high byte.
inline std::uint32_t subtract_word(std::uint32_t r, std::uint32_t m)
{
    CpuState& c = cpu_state;
    const std::uint32_t difference = r - m;
    const std::uint32_t high = difference >> 8;
    c.v_accumulator = r >> 8;
    c.v_operand = ~m >> 8;
    c.n_value = c.v_result = high;
    c.zc_value = high | (difference & 0xFF);
    return difference;
}

inline void subtract_d(std::uint32_t m)
{
    set_word_register<Word::D>(subtract_word(word_register<Word::D>(), m));
}

template <Word R>
inline void compare(std::uint32_t m)
{
    subtract_word(word_register<R>(), m);
}

template <auto Operation, Mode M, std::uint32_t Base>
void word_op()
{
    Operation(read_operand16<M>());
    frame_cycles += Base + mode_cycles(M);
}

template <Word R, Mode M, std::uint32_t Base>
void store()
{
    // STX ,X++ stores the advanced X: the address step comes first.
    const std::uint32_t address = operand_address<M>();
    const std::uint32_t w = word_register<R>();
    store_word(address, w);
    set_nz16_clear_v(w);
    frame_cycles += Base + mode_cycles(M);
}

// Base is the immediate form's count (which includes any prefix byte).
template <auto Operation, std::uint32_t Base>
void install_word_op(std::array<Handler, 256>& table, std::uint32_t immediate)
{
    table[immediate] = word_op<Operation, Mode::Immediate, Base>;
    table[immediate + 0x10] = word_op<Operation, Mode::Direct, Base>;
    table[immediate + 0x20] = word_op<Operation, Mode::Indexed, Base>;
    table[immediate + 0x30] = word_op<Operation, Mode::Extended, Base>;
}

template <Word R, std::uint32_t Base>
void install_store(std::array<Handler, 256>& table, std::uint32_t direct)
{
    table[direct] = store<R, Mode::Direct, Base>;
    table[direct + 0x10] = store<R, Mode::Indexed, Base>;
    table[direct + 0x20] = store<R, Mode::Extended, Base>;
}

// LEAX ,X+ loads the old X back over the advanced one, as the hardware does.
template <Word R, bool SetsZ>
void load_effective_address()
{
    indexed_step();
    const std::uint32_t address = cpu_state.effective_address;
    set_word_register<R>(address);
    if constexpr (SetsZ)
        keep_c((address >> 8) | address);
    frame_cycles += 4;
}

void multiply()
{
    CpuState& c = cpu_state;
    const std::uint32_t p = c.A * c.B;
    c.A = p >> 8;
    c.B = p & 0xFF;
    c.zc_value = ((p & 0x80) << 1) | (((p >> 8) | p) & 0xFF);
    frame_cycles += 11;
}

void sign_extend()
{
    CpuState& c = cpu_state;
    c.A = (c.B & 0x80) ? 0xFF : 0x00;
    c.n_value = c.B;
    keep_c(c.B);
    frame_cycles += 2;
}

void add_b_to_x()
{
    cpu_state.X = (cpu_state.X + cpu_state.B) & 0xFFFF;
    frame_cycles += 3;
}

// Both corrections are decided on A as it was: 6 for the low digit when H
// is set or the digit is above 9, 0x60 for the high digit when C is set or
// A is above 0x99 (a high digit above 9, or 9 with a low digit above 9).
// The high correction always carries out of bit 7, and C once set stays
// set. V and H are left as they were.
void decimal_adjust()
{
    CpuState& c = cpu_state;
    const std::uint32_t a = c.A;
    std::uint32_t correction = 0;
    if ((a & 0x0F) > 9 || (c.h_left & 0x0F) + (c.h_right & 0x0F) > 15)
        correction = 0x06;
    if ((c.zc_value & 0x100) || a > 0x99)
        correction |= 0x60;
    const std::uint32_t t = a + correction;
    c.n_value = t;
    c.zc_value = (c.zc_value & 0x100) | t;
    c.A = t & 0xFF;
    frame_cycles += 2;
}

}  // namespace

void install_data_16bit()
{
    install_word_op<subtract_d, 4>(opcode_table, 0x83);
    install_word_op<add_d, 4>(opcode_table, 0xC3);
    install_word_op<compare<Word::X>, 4>(opcode_table, 0x8C);
    install_word_op<load<Word::X>, 3>(opcode_table, 0x8E);
    install_word_op<load<Word::D>, 3>(opcode_table, 0xCC);
    install_word_op<load<Word::U>, 3>(opcode_table, 0xCE);
    install_store<Word::X, 3>(opcode_table, 0x9F);
    install_store<Word::D, 3>(opcode_table, 0xDD);
    install_store<Word::U, 3>(opcode_table, 0xDF);

    install_word_op<compare<Word::D>, 5>(page2_table, 0x83);
    install_word_op<compare<Word::Y>, 5>(page2_table, 0x8C);
    install_word_op<load<Word::Y>, 4>(page2_table, 0x8E);
    install_word_op<load<Word::S>, 4>(page2_table, 0xCE);
    install_store<Word::Y, 4>(page2_table, 0x9F);
    install_store<Word::S, 4>(page2_table, 0xDF);

    install_word_op<compare<Word::U>, 5>(page3_table, 0x83);
    install_word_op<compare<Word::S>, 5>(page3_table, 0x8C);

    opcode_table[0x30] = load_effective_address<Word::X, true>;
    opcode_table[0x31] = load_effective_address<Word::Y, true>;
    opcode_table[0x32] = load_effective_address<Word::S, false>;
    opcode_table[0x33] = load_effective_address<Word::U, false>;
    opcode_table[0x19] = decimal_adjust;
    opcode_table[0x1D] = sign_extend;
    opcode_table[0x3A] = add_b_to_x;
    opcode_table[0x3D] = multiply;
}
