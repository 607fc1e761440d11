#pragma once
// Operand addressing of the 6809. Every memory instruction turns its operand
// bytes into an address first: immediate (the bytes after the opcode), direct
// (DP as the high byte), extended (a full 16-bit address) or indexed (a
// post-byte naming one of X, Y, U, S or PC and one of 32 forms). The step
// returns the address, wrapped to 16 bits; the indexed forms count their
// extra cycles in Core::extra, which finish adds at the instruction's end.
//
// The mode of each opcode is known when its handler is compiled, so every
// opcode gets its own straight-line copy of its step.
#include "cpu/core.h"

enum class Mode { Inherent, Immediate, Direct, Indexed, Extended };

constexpr Mode mode_of(char letter)
{
    switch (letter) {
    case 'i': case 'I': return Mode::Immediate;
    case 'd': return Mode::Direct;
    case 'x': return Mode::Indexed;
    case 'e': return Mode::Extended;
    default: return Mode::Inherent;
    }
}

CPU_INLINE std::uint32_t signed8(std::uint32_t b)
{
    return static_cast<std::uint32_t>(static_cast<std::int8_t>(b));
}

// The post-byte forms with bit 7 set that exist, by their low five bits
// (bit 4: indirect). The nine others work on 0x0000, with no extra cycle,
// and leave the register alone.
constexpr std::uint32_t legal_indexed_forms = [] {
    std::uint32_t mask = 0;
    for (unsigned form : {0x00u, 0x01u, 0x02u, 0x03u, 0x04u, 0x05u, 0x06u, 0x08u, 0x09u, 0x0Bu, 0x0Cu, 0x0Du,
                          0x11u, 0x13u, 0x14u, 0x15u, 0x16u, 0x18u, 0x19u, 0x1Bu, 0x1Cu, 0x1Du, 0x1Fu})
        mask |= 1u << form;
    return mask;
}();

// Bits 6..5 of the post-byte name the register; below 0x80 the low five
// bits are a signed offset. An indirect form costs three cycles more than
// its direct form ([n16] counts as the form 0x0F, two cycles).
CPU_INLINE std::uint32_t indexed_address(Core& c)
{
    const std::uint32_t post = fetch8(c);
    const std::uint32_t code = (post >> 5) & 3;
    std::uint32_t r = index_register(c, code);
    if (!(post & 0x80)) {
        c.extra += 1;
        return (r + ((post & 0x1F) ^ 0x10) - 0x10) & 0xFFFF;
    }
    if (!((legal_indexed_forms >> (post & 0x1F)) & 1)) [[unlikely]]
        return 0;
    std::uint32_t address = 0;
    switch (post & 0x0F) {
    case 0x00: address = r; set_index_register(c, code, (r + 1) & 0xFFFF); c.extra += 2; break;  // ,R+
    case 0x01: address = r; set_index_register(c, code, (r + 2) & 0xFFFF); c.extra += 3; break;  // ,R++
    case 0x02: address = (r - 1) & 0xFFFF; set_index_register(c, code, address); c.extra += 2; break;  // ,-R
    case 0x03: address = (r - 2) & 0xFFFF; set_index_register(c, code, address); c.extra += 3; break;  // ,--R
    case 0x04: address = r; break;                                          // ,R
    case 0x05: address = (r + signed8(c.B)) & 0xFFFF; c.extra += 1; break;  // B,R
    case 0x06: address = (r + signed8(c.A)) & 0xFFFF; c.extra += 1; break;  // A,R
    case 0x08: address = (r + signed8(fetch8(c))) & 0xFFFF; c.extra += 1; break;  // n8,R
    case 0x09: address = (r + fetch16(c)) & 0xFFFF; c.extra += 4; break;          // n16,R
    case 0x0B: address = (r + (c.A << 8) + c.B) & 0xFFFF; c.extra += 4; break;    // D,R
    case 0x0C: {                                                                   // n8,PCR
        const std::uint32_t n = signed8(fetch8(c));
        address = (c.PC + n) & 0xFFFF;
        c.extra += 1;
        break;
    }
    case 0x0D: {                                                                   // n16,PCR
        const std::uint32_t n = fetch16(c);
        address = (c.PC + n) & 0xFFFF;
        c.extra += 5;
        break;
    }
    case 0x0F: address = fetch16(c); c.extra += 2; break;                         // [n16]
    default: break;
    }
    if (post & 0x10) {
        address = read16(c, address);
        c.extra += 3;
    }
    return address;
}

// The address step of a memory operand; an immediate operand of Width bytes
// lies at PC.
template <Mode M, std::uint32_t Width = 1>
CPU_INLINE std::uint32_t operand_address(Core& c)
{
    if constexpr (M == Mode::Immediate) {
        const std::uint32_t address = c.PC;
        c.PC = (address + Width) & 0xFFFF;
        return address;
    } else if constexpr (M == Mode::Direct) {
        return (c.DP << 8) | fetch8(c);
    } else if constexpr (M == Mode::Extended) {
        return fetch16(c);
    } else {
        static_assert(M == Mode::Indexed);
        return indexed_address(c);
    }
}

template <Mode M>
CPU_INLINE std::uint32_t read_operand8(Core& c)
{
    if constexpr (M == Mode::Immediate)
        return fetch8(c);
    else
        return read8(c, operand_address<M, 1>(c));
}

template <Mode M>
CPU_INLINE std::uint32_t read_operand16(Core& c)
{
    if constexpr (M == Mode::Immediate)
        return fetch16(c);
    else
        return read16(c, operand_address<M, 2>(c));
}

// The end of an instruction of mode M: its cycles, and an indexed
// post-byte's extra ones.
template <Mode M, std::uint32_t Cycles>
CPU_INLINE void finish(Core& c)
{
    if constexpr (M == Mode::Indexed) {
        c.cycles += Cycles + c.extra;
        c.extra = 0;
    } else {
        c.cycles += Cycles;
    }
}
