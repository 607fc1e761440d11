#pragma once
// Operand addressing of the 6809. Every memory instruction turns its operand
// bytes into an address first: immediate (the bytes after the opcode), direct
// (DP as the high byte), extended (a full 16-bit address) or indexed (a
// post-byte naming one of X, Y, U, S or PC and one of 32 forms, decoded by
// indexed_table with one lookup). The step returns the address; the indexed
// forms also leave it in effective_address and add their extra cycles.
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

// PC is always wrapped, so the fetches skip read_byte's masking; a word
// inside one page costs one page lookup.
inline std::uint32_t fetch_byte()
{
    const std::uint32_t pc = cpu_state.PC;
    cpu_state.PC = (pc + 1) & 0xFFFF;
    return read_byte_at(pc);
}

inline std::uint32_t fetch_word()
{
    const std::uint32_t pc = cpu_state.PC;
    cpu_state.PC = (pc + 2) & 0xFFFF;
    return read_word_at(pc);
}

// 16-bit values are big-endian; read_byte and store_byte wrap the address.
inline std::uint32_t read_word(std::uint32_t address)
{
    return read_word_at(address & 0xFFFF);
}

inline void store_word(std::uint32_t address, std::uint32_t w)
{
    store_word_at(address & 0xFFFF, w);
}

inline void indexed_step()
{
    indexed_table[fetch_byte()]();
}

// The address step of a memory operand; an immediate operand of Width bytes
// lies at PC. Only the indexed forms leave the address in effective_address
// (LEA reads it there); every address returned is wrapped to 16 bits.
template <Mode M, std::uint32_t Width = 1>
inline std::uint32_t operand_address()
{
    CpuState& c = cpu_state;
    if constexpr (M == Mode::Immediate) {
        const std::uint32_t address = c.PC;
        c.PC = (address + Width) & 0xFFFF;
        return address;
    } else if constexpr (M == Mode::Direct) {
        return (c.DP << 8) | fetch_byte();
    } else if constexpr (M == Mode::Extended) {
        return fetch_word();
    } else {
        indexed_step();
        return c.effective_address;
    }
}

template <Mode M>
inline std::uint32_t read_operand8()
{
    if constexpr (M == Mode::Immediate)
        return fetch_byte();
    else
        return read_byte_at(operand_address<M, 1>());
}

template <Mode M>
inline std::uint32_t read_operand16()
{
    if constexpr (M == Mode::Immediate)
        return fetch_word();
    else
        return read_word_at(operand_address<M, 2>());
}
