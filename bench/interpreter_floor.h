#pragma once
// The floor of an interpreter on this host: a fixed program of 256 opcodes
// (each byte once, in a shuffled order, 0xFF last) run in a loop through 256
// handlers that only fetch the next opcode and jump to its handler by
// computed goto, as the processor's loop does; 0xFF also counts the passes.
// Its time per opcode is what fetch and dispatch cost alone, the yardstick
// of the processor's own figure.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

namespace floor_detail {

constexpr std::array<std::uint8_t, 256> program = [] {
    std::array<std::uint8_t, 256> p{};
    for (unsigned i = 0; i < 256; ++i)
        p[i] = static_cast<std::uint8_t>(i);
    std::uint32_t seed = 0x6809;
    for (unsigned i = 254; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        const unsigned j = (seed >> 16) % (i + 1);
        const std::uint8_t t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
    return p;
}();

#define FLOOR_HEX16(M, h)                                                                                   \
    M(0x##h##0) M(0x##h##1) M(0x##h##2) M(0x##h##3) M(0x##h##4) M(0x##h##5) M(0x##h##6) M(0x##h##7)         \
    M(0x##h##8) M(0x##h##9) M(0x##h##A) M(0x##h##B) M(0x##h##C) M(0x##h##D) M(0x##h##E) M(0x##h##F)
#define FLOOR_HEX256(M)                                                                                     \
    FLOOR_HEX16(M, 0) FLOOR_HEX16(M, 1) FLOOR_HEX16(M, 2) FLOOR_HEX16(M, 3) FLOOR_HEX16(M, 4)               \
    FLOOR_HEX16(M, 5) FLOOR_HEX16(M, 6) FLOOR_HEX16(M, 7) FLOOR_HEX16(M, 8) FLOOR_HEX16(M, 9)               \
    FLOOR_HEX16(M, A) FLOOR_HEX16(M, B) FLOOR_HEX16(M, C) FLOOR_HEX16(M, D) FLOOR_HEX16(M, E)               \
    FLOOR_HEX16(M, F)
#define FLOOR_ADDRESS(N) &&floor_##N,
#define FLOOR_HANDLER(N)                                                                                    \
    floor_##N : if constexpr (N == 0xFF) {                                                                  \
        ++passes;                                                                                           \
        if (passes == wanted)                                                                               \
            goto done;                                                                                      \
    }                                                                                                       \
    pc = (pc + 1) & 0xFF;                                                                                   \
    goto* handlers[program[pc]];

// Runs `wanted` passes of the program and returns the passes made.
[[gnu::noinline]] inline std::uint64_t run(std::uint64_t wanted)
{
    static constexpr const void* handlers[256] = {FLOOR_HEX256(FLOOR_ADDRESS)};
    std::uint64_t passes = 0;
    std::uint32_t pc = 0;
    goto* handlers[program[pc]];
    FLOOR_HEX256(FLOOR_HANDLER)
done:
    return passes * 256;
}

#undef FLOOR_HANDLER
#undef FLOOR_ADDRESS
#undef FLOOR_HEX256
#undef FLOOR_HEX16

}  // namespace floor_detail

constexpr std::uint64_t floor_opcodes = 16u << 20;
static_assert(floor_detail::program[255] == 0xFF);

// The best of five runs of 16 M opcodes, in ns per opcode.
inline double interpreter_floor_ns()
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t opcodes = floor_detail::run(floor_opcodes / 256);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (opcodes != floor_opcodes)
            return 0;
        best = std::min(best, seconds * 1e9 / static_cast<double>(floor_opcodes));
    }
    return best;
}
