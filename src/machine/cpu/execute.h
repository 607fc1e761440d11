#pragma once
// The ways to run the processor. Each works on cpu_state and frame_cycles,
// which it reads at its start and writes back at its end; inside, the
// registers live in the loop's own record (cpu/core.h).
#include "cpu/cpu_state.h"

// Instructions while frame_cycles < target and stop_flag is clear: the frame
// loop's bursts. CWAI and SYNC set stop_flag and end the burst; so does a
// stop_flag already set on entry.
void cpu_burst(std::uint32_t target);
// Instructions while frame_cycles < target, CWAI and SYNC or not: the rest
// of a frame after its interrupt.
void cpu_run_through(std::uint32_t target);
// One instruction: the debugger's step. Time limits are the caller's.
void execute_instruction();

// The addresses a run stops before, one bit each.
struct StopMap {
    std::array<std::uint8_t, 0x10000 / 8> bits;
};

constexpr bool stop_marked(const StopMap& stops, std::uint32_t address)
{
    return (stops.bits[(address & 0xFFFF) >> 3] >> (address & 7)) & 1;
}

constexpr void mark_stop(StopMap& stops, std::uint32_t address)
{
    stops.bits[(address & 0xFFFF) >> 3] |= static_cast<std::uint8_t>(1u << (address & 7));
}

// Instructions while frame_cycles < target, at most count of them, ending
// after CWAI or SYNC (which set stop_flag) and before any instruction at an
// address that stops marks: the debugger's runs to a point, at the speed of
// a burst. The first instruction runs whatever its address and the cycle
// count, so a run can leave a marked address it stands on. Returns how many
// ran; the caller tells by PC and frame_cycles why the run ended.
std::uint32_t cpu_run_until(std::uint32_t target, std::uint32_t count, const StopMap& stops);

// Handlers for the opcodes of the unprefixed page that the 6809 leaves
// undefined (an empty entry does nothing: a one-byte instruction of no
// cycles). They work on cpu_state and frame_cycles, written back before the
// call and read again after it. Start-up installs the emulator's two traps
// here; tests install probes.
extern std::array<Handler, 256> extra_opcodes;

// What the cassette trap (opcode 0x02) calls: the tape's bit service, which
// lives with the tape recorder (devices/cassette.h).
void cassette_read_bit();
