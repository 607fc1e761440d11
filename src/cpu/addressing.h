#pragma once
// Operand addressing of the 6809. Every memory instruction turns its operand
// bytes into an address first: immediate (the bytes after the opcode), direct
// (DP as the high byte), extended (a full 16-bit address) or indexed (a
// post-byte naming one of X, Y, U, S or PC and one of 32 forms, decoded by
// indexed_table with one lookup). The step leaves the address in
// effective_address; the indexed forms also add their extra cycles.
//
// Handlers are templates on Mode, so each opcode gets its own straight-line
// copy of the step: nothing is decoded at run time.
#include "cpu/cpu_state.h"
#include "memory/pages.h"

enum class Mode { Immediate, Direct, Indexed, Extended };

// Base-count increments of the direct, indexed and extended forms over the
// immediate one; the same for 8- and 16-bit operations in the data sheet.
constexpr std::uint32_t mode_cycles(Mode m)
{
    return m == Mode::Immediate ? 0 : m == Mode::Extended ? 3 : 2;
}

inline std::uint32_t fetch_byte()
{
    const std::uint32_t b = read_byte(cpu_state.PC);
    cpu_state.PC = (cpu_state.PC + 1) & 0xFFFF;
    return b;
}

inline std::uint32_t fetch_word()
{
    const std::uint32_t high = fetch_byte();
    return (high << 8) | fetch_byte();
}

// 16-bit values are big-endian; read_byte and store_byte wrap the address.
inline std::uint32_t read_word(std::uint32_t address)
{
    return (std::uint32_t{read_byte(address)} << 8) | read_byte(address + 1);
}

inline void store_word(std::uint32_t address, std::uint32_t w)
{
    store_byte(address, static_cast<std::uint8_t>(w >> 8));
    store_byte(address + 1, static_cast<std::uint8_t>(w));
}

inline void indexed_step()
{
    indexed_table[fetch_byte()]();
}

// The address step of a memory operand; an immediate operand of Width bytes
// lies at PC.
template <Mode M, std::uint32_t Width = 1>
inline std::uint32_t operand_address()
{
    CpuState& c = cpu_state;
    if constexpr (M == Mode::Immediate) {
        c.effective_address = c.PC;
        c.PC = (c.PC + Width) & 0xFFFF;
    } else if constexpr (M == Mode::Direct) {
        c.effective_address = (c.DP << 8) | fetch_byte();
    } else if constexpr (M == Mode::Extended) {
        c.effective_address = fetch_word();
    } else {
        indexed_step();
    }
    return c.effective_address;
}

template <Mode M>
inline std::uint32_t read_operand8()
{
    return read_byte(operand_address<M, 1>());
}

template <Mode M>
inline std::uint32_t read_operand16()
{
    return read_word(operand_address<M, 2>());
}
