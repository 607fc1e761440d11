// The run to a stop map against the step path: the same instructions, the
// same stop, the same cycles and state, whether it ends at a marked address,
// at its count, at its cycle target or after CWAI; and the debugger's hook,
// which runs the stretches between marked addresses through it, seeing the
// same instructions at the same cycles as a hook that looks at every one,
// across the frame interrupt.
#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <vector>

#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "frame/debug_hook.h"
#include "frame/frame.h"
#include "machine.h"
#include "machine_support.h"
#include "memory/pages.h"

namespace {

// Cycles by the data sheet on the right.
const std::vector<std::uint8_t> program = {
    0x8E, 0x20, 0x00,        // 3000 LDX #$2000     3
    0x86, 0x03,              // 3003 LDA #3         2
    0xA7, 0x80,              // 3005 loop: STA ,X+  6
    0x10, 0x8E, 0x12, 0x34,  // 3007 LDY #$1234     4
    0x4A,                    // 300B DECA           2
    0x26, 0xF7,              // 300C BNE loop       3
    0x3C, 0xFF,              // 300E CWAI #$FF     20
    0x01, 0x99,              // 3010 the skip trap  2
    0x20, 0xEF,              // 3012 BRA 3003       3
};

StopMap marks_of(std::initializer_list<std::uint32_t> addresses)
{
    StopMap stops{};
    for (std::uint32_t a : addresses)
        mark_stop(stops, a);
    return stops;
}

struct Ran {
    std::uint32_t instructions;
    CpuState cpu;
    std::uint32_t cycles;
    bool waited;  // CWAI set stop_flag
    std::vector<std::uint8_t> ram;
};

void start(std::uint32_t pc, std::uint32_t cycles)
{
    fresh_machine();
    poke(0x3000, program);
    cpu_state.PC = pc;
    frame_cycles = cycles;
}

Ran outcome(std::uint32_t instructions)
{
    Ran r{instructions, {}, frame_cycles, frame_state.stop_flag, {}};
    pack_cc();
    r.cpu = cpu_state;
    for (std::uint32_t a = 0x2000; a < 0x2010; ++a)
        r.ram.push_back(static_cast<std::uint8_t>(cell_at(a)));
    return r;
}

// One instruction at a time, the run's rules checked after each.
Ran stepped(std::uint32_t pc, std::uint32_t cycles, std::uint32_t target, std::uint32_t count, const StopMap& stops)
{
    start(pc, cycles);
    std::uint32_t n = 0;
    do {
        execute_instruction();
        ++n;
    } while (n < count && frame_cycles < target && !frame_state.stop_flag && !stop_marked(stops, cpu_state.PC));
    return outcome(n);
}

Ran run(std::uint32_t pc, std::uint32_t cycles, std::uint32_t target, std::uint32_t count, const StopMap& stops)
{
    start(pc, cycles);
    return outcome(cpu_run_until(target, count, stops));
}

}  // namespace

TEST(RunUntil, StopsWhereTheStepPathStops)
{
    constexpr std::uint32_t never = UINT32_MAX;
    const struct Case {
        const char* what;
        std::uint32_t pc, target, count;
        StopMap stops;
        std::uint32_t instructions;  // as the step path counts them
        std::uint32_t end_pc;
    } cases[] = {
        {"a point inside the loop", 0x3000, never, never, marks_of({0x3007}), 3, 0x3007},
        {"a range entered", 0x3000, never, never, marks_of({0x300B, 0x300C, 0x300D}), 4, 0x300B},
        {"the point it stands on runs, and stops it when it comes round", 0x3005, never, never,
         marks_of({0x3005}), 4, 0x3005},
        {"the last pass of a loop", 0x3000, never, never, marks_of({0x300E}), 14, 0x300E},
        {"the byte after a prefix is not an instruction", 0x3000, never, 40, marks_of({0x3008}), 15, 0x3010},
        {"past the skip trap", 0x3010, never, never, marks_of({0x3012}), 1, 0x3012},
        {"the count", 0x3000, never, 7, marks_of({}), 7, 0x3007},
        {"the cycle target", 0x3000, 20, never, marks_of({}), 6, 0x3005},
        {"the target already passed: one instruction", 0x3000, 0, never, marks_of({0x3000}), 1, 0x3003},
        {"CWAI", 0x3000, never, never, marks_of({}), 15, 0x3010},
        {"a count of one is a step", 0x3005, never, 1, marks_of({0x3005}), 1, 0x3007},
    };
    for (const Case& c : cases) {
        const Ran want = stepped(c.pc, 100, c.target == never ? never : 100 + c.target, c.count, c.stops);
        const Ran got = run(c.pc, 100, c.target == never ? never : 100 + c.target, c.count, c.stops);
        EXPECT_EQ(want.instructions, c.instructions) << c.what << ": the case itself";
        EXPECT_EQ(want.cpu.PC, c.end_pc) << c.what << ": the case itself";
        EXPECT_EQ(got.instructions, want.instructions) << c.what;
        EXPECT_EQ(got.cpu.PC, want.cpu.PC) << c.what;
        EXPECT_EQ(got.cycles, want.cycles) << c.what;
        EXPECT_EQ(std::tie(got.cpu.A, got.cpu.B, got.cpu.X, got.cpu.Y, got.cpu.U, got.cpu.S, got.cpu.DP, got.cpu.CC),
                  std::tie(want.cpu.A, want.cpu.B, want.cpu.X, want.cpu.Y, want.cpu.U, want.cpu.S, want.cpu.DP,
                           want.cpu.CC))
            << c.what;
        EXPECT_EQ(got.waited, want.waited) << c.what;
        EXPECT_EQ(got.ram, want.ram) << c.what;
    }
}

TEST(RunUntil, ACountOfZeroRunsNothing)
{
    start(0x3000, 0);
    EXPECT_EQ(cpu_run_until(UINT32_MAX, 0, marks_of({})), 0u);
    EXPECT_EQ(cpu_state.PC, 0x3000u);
    EXPECT_EQ(frame_cycles, 0u);
}

namespace {

// A program that takes the frame interrupt: a loop over a buffer with IRQ
// unmasked, and a handler that counts the frames.
const std::vector<std::uint8_t> looping = {
    0x1C, 0xEF,        // 4000 ANDCC #$EF
    0x8E, 0x20, 0x00,  // 4002 LDX #$2000
    0x6C, 0x84,        // 4005 loop: INC ,X
    0xA6, 0x80,        // 4007 LDA ,X+
    0x8C, 0x21, 0x00,  // 4009 CMPX #$2100
    0x26, 0xF7,        // 400C BNE loop
    0x20, 0xF2,        // 400E BRA $4002
};
const std::vector<std::uint8_t> handler = {
    0x7C, 0x22, 0x00,  // 4100 INC $2200
    0x3B,              // 4103 RTI
};

// What the hook's check before an instruction saw: PC, the cycle, the frame.
using Seen = std::tuple<std::uint32_t, std::uint32_t, int>;
std::vector<Seen> seen;
StopMap watched;
int frame_number = 0;
std::vector<std::size_t> stop_at;  // stop the frame at these checks

void check_before()
{
    if (stop_marked(watched, cpu_state.PC) || debug_hook.check_next) {
        seen.emplace_back(cpu_state.PC, frame_cycles, frame_number);
        for (std::size_t n : stop_at)
            if (n == seen.size())
                machine_request_stop();
    }
    debug_hook.check_next = false;
}

struct Frames {
    std::vector<Seen> seen;
    int stops;
    CpuState cpu;
    std::uint32_t cycles;
    std::vector<std::uint8_t> ram;
};

Frames run_frames(const StopMap* stops, bool check_first, const std::vector<std::size_t>& stop_after)
{
    fresh_machine();
    poke(0x4000, looping);
    poke(0x4100, handler);
    poke(0x2200, {0});
    poke(0xFFF8, {0x41, 0x00});
    poke(0xFFFE, {0x40, 0x00});
    machine_start();
    seen.clear();
    stop_at = stop_after;
    debug_hook = DebugHook{
        .active = true, .before = check_before, .after = [] {}, .stops = stops, .check_next = check_first};
    Frames f{};
    for (frame_number = 0; frame_number < 3; ++frame_number)
        while (!machine_frame())
            ++f.stops;
    f.seen = seen;
    pack_cc();
    f.cpu = cpu_state;
    f.cycles = frame_cycles;
    for (std::uint32_t a = 0x2000; a <= 0x2200; ++a)
        f.ram.push_back(static_cast<std::uint8_t>(cell_at(a)));
    return f;
}

}  // namespace

TEST(RunUntil, TheHooksStretchesBetweenMarksRunAsCheckedOnes)
{
    const struct Case {
        const char* what;
        std::vector<std::uint32_t> marks;
        bool check_first;
        std::vector<std::size_t> stop_after;
    } cases[] = {
        {"a point in the loop", {0x4007}, false, {}},
        {"the interrupt's handler and a point outside the loop", {0x4100, 0x400E}, false, {}},
        {"the first instruction checked, unmarked", {0x4103}, true, {}},
        {"stops asked at checks, in the handler too", {0x4007, 0x4100}, false, {1, 2, 300, 301}},
    };
    for (const Case& c : cases) {
        watched = StopMap{};
        for (std::uint32_t a : c.marks)
            mark_stop(watched, a);
        const Frames every = run_frames(nullptr, c.check_first, c.stop_after);
        const StopMap stops = watched;
        const Frames marked = run_frames(&stops, c.check_first, c.stop_after);
        ASSERT_FALSE(every.seen.empty()) << c.what;
        EXPECT_EQ(std::get<2>(every.seen.back()), 2) << c.what << ": the case reaches the third frame";
        EXPECT_EQ(every.ram[0x200], 3) << c.what << ": the case takes three interrupts";
        EXPECT_EQ(marked.seen, every.seen) << c.what;
        EXPECT_EQ(marked.stops, every.stops) << c.what;
        EXPECT_EQ(marked.stops, static_cast<int>(c.stop_after.size())) << c.what;
        EXPECT_EQ(marked.cpu.PC, every.cpu.PC) << c.what;
        EXPECT_EQ(marked.cpu.CC, every.cpu.CC) << c.what;
        EXPECT_EQ(marked.cycles, every.cycles) << c.what;
        EXPECT_EQ(marked.ram, every.ram) << c.what;
    }
}
