#pragma once
// The processor as the dispatch loop holds it while it runs: the registers,
// the flag holders and the frame's cycle count copied into one local record,
// so that the compiler keeps them in host registers or on the stack, where no
// store into emulated memory can touch them. cpu_state and frame_cycles are
// written back only where someone else reads them: an I/O register (the I/O
// log shows PC, the sound samples the cycle count), an emulator trap, and the
// end of the run (the frame loop, the debugger and snapshots see cpu_state).
//
// The record never leaves the loop: nothing takes its address, so that the
// compiler can hold each field apart. The slow memory paths get PC and the
// cycle count by value.
#include <cstdint>

#include "cpu/cpu_state.h"
#include "memory/pages.h"

#define CPU_INLINE [[gnu::always_inline]] inline

struct Core {
    std::uint32_t PC, A, B, DP, X, Y, U, S;
    std::uint32_t zc_value, n_value, v_value, h_value, efi_bits;
    // frame_cycles as the instruction began, and the extra cycles its
    // indexed post-byte has added so far, counted in at the instruction's
    // end: frame_cycles is cycles + extra, which the devices see.
    std::uint32_t cycles, extra;
};

CPU_INLINE Core load_core()
{
    const CpuState& s = cpu_state;
    return {s.PC, s.A, s.B, s.DP, s.X, s.Y, s.U, s.S, s.zc_value, s.n_value, s.v_value, s.h_value, s.efi_bits,
            frame_cycles, 0};
}

// CC is left as the last pack or unpack made it: every reader packs first.
CPU_INLINE void store_core(const Core& c)
{
    CpuState& s = cpu_state;
    s.PC = c.PC;
    s.A = c.A;
    s.B = c.B;
    s.DP = c.DP;
    s.X = c.X;
    s.Y = c.Y;
    s.U = c.U;
    s.S = c.S;
    s.zc_value = c.zc_value;
    s.n_value = c.n_value;
    s.v_value = c.v_value;
    s.h_value = c.h_value;
    s.efi_bits = c.efi_bits;
    frame_cycles = c.cycles + c.extra;
    instruction_start_cycles = c.cycles;
}

// X, Y, U or S by the post-byte's register field.
CPU_INLINE std::uint32_t index_register(const Core& c, std::uint32_t code)
{
    return code == 0 ? c.X : code == 1 ? c.Y : code == 2 ? c.U : c.S;
}

CPU_INLINE void set_index_register(Core& c, std::uint32_t code, std::uint32_t v)
{
    switch (code) {
    case 0: c.X = v; break;
    case 1: c.Y = v; break;
    case 2: c.U = v; break;
    default: c.S = v; break;
    }
}

// The slow halves of the memory paths, with PC, the instruction's start and
// frame_cycles published first for the devices behind them. They take the
// core's values, not the core, so that the core never leaves the loop's
// registers.
std::uint8_t io_read_from(std::uint32_t pc, std::uint32_t start, std::uint32_t cycles, std::uint32_t address);
std::uint32_t read_word_split_from(std::uint32_t pc, std::uint32_t start, std::uint32_t cycles,
                                   std::uint32_t address);
void store_byte_special_from(std::uint32_t pc, std::uint32_t start, std::uint32_t cycles, std::uint32_t address,
                             std::uint8_t value);
void store_word_split_from(std::uint32_t pc, std::uint32_t start, std::uint32_t cycles, std::uint32_t address,
                           std::uint32_t w);

// Reads and stores at a wrapped address, as read_byte_at, read_word_at,
// store_byte and store_word_at do.
CPU_INLINE std::uint32_t read8(const Core& c, std::uint32_t address)
{
    if (address - 0xA7D0 < 0x10) [[unlikely]]
        return io_read_from(c.PC, c.cycles, c.cycles + c.extra, address);
    return static_cast<std::uint8_t>(memory.page_table[address >> 12][address & 0xFFF]);
}

CPU_INLINE std::uint32_t read16(const Core& c, std::uint32_t address)
{
    if ((address & 0xFFF) != 0xFFF && address - 0xA7CF >= 0x11) [[likely]] {
        const cell* p = &memory.page_table[address >> 12][address & 0xFFF];
        return ((p[0] & 0xFF) << 8) | (p[1] & 0xFF);
    }
    return read_word_split_from(c.PC, c.cycles, c.cycles + c.extra, address);
}

CPU_INLINE void store8(const Core& c, std::uint32_t address, std::uint32_t value)
{
    if (plain_ram_page(address >> 12)) [[likely]]
        memory.page_table[address >> 12][address & 0xFFF] = value & 0xFF;
    else
        store_byte_special_from(c.PC, c.cycles, c.cycles + c.extra, address, static_cast<std::uint8_t>(value));
}

CPU_INLINE void store16(const Core& c, std::uint32_t address, std::uint32_t w)
{
    const std::uint32_t page = address >> 12;
    if ((address & 0xFFF) != 0xFFF && plain_ram_page(page)) [[likely]] {
        cell* p = &memory.page_table[page][address & 0xFFF];
        p[0] = (w >> 8) & 0xFF;
        p[1] = w & 0xFF;
        return;
    }
    store_word_split_from(c.PC, c.cycles, c.cycles + c.extra, address, w);
}

// Operand fetches at PC, which moves past the bytes before they are read;
// PC is always wrapped.
CPU_INLINE std::uint32_t fetch8(Core& c)
{
    const std::uint32_t pc = c.PC;
    c.PC = (pc + 1) & 0xFFFF;
    return read8(c, pc);
}

CPU_INLINE std::uint32_t fetch16(Core& c)
{
    const std::uint32_t pc = c.PC;
    c.PC = (pc + 2) & 0xFFFF;
    return read16(c, pc);
}
