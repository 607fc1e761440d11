#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "devices/keyboard.h"
#include "frame/debug_hook.h"
#include "frame/frame.h"
#include "machine.h"
#include "machine_support.h"
#include "memory/pages.h"
#include "video/surfaces.h"

namespace {

// What a probe instruction saw: the cycle it ran at, the status register
// the program would read then, and the byte it stored into the screen.
using Sample = std::tuple<std::uint32_t, std::uint8_t, std::uint8_t>;
std::vector<Sample> samples;

// In place of an undefined opcode: 3 cycles, a store into the displayed
// bank, and every 500th time a change of display mode, which shows from
// where the raster of a redraw stands; then back to itself.
void probe()
{
    const auto n = static_cast<std::uint32_t>(samples.size());
    const auto value = static_cast<std::uint8_t>(n * 7);
    samples.emplace_back(frame_cycles, static_cast<std::uint8_t>(memory.io_page[0x7E7]), value);
    store_byte(n % 8000, value);
    if (n % 500 == 499)
        store_byte(0xA7DC, (n / 500) % 2 ? 0x00 : 0x21);
    frame_cycles += 3;
    cpu_state.PC = (cpu_state.PC - 1) & 0xFFFF;
}

// The stops a run asks for: after these many instructions of the frame.
std::vector<std::uint32_t> stop_after;
std::uint32_t instructions = 0;

void count_and_stop()
{
    ++instructions;
    for (std::uint32_t n : stop_after)
        if (n == instructions)
            machine_request_stop();
}

struct FrameRun {
    std::vector<Sample> samples;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stops;  // instructions run, frame_cycles
    std::uint32_t picture;
    std::uint16_t pc;
    std::uint32_t cycles;
    std::uint64_t keyboard_samples;
};

// Two frames of the probe from power-on, the first redrawing the picture
// in raster order, each stopped wherever `stops` says and resumed at once.
FrameRun run_frames(const std::vector<std::uint32_t>& stops, bool hooked)
{
    fresh_machine();
    poke(0x4000, {0x05});
    poke(0xFFFE, {0x40, 0x00});
    extra_opcodes[0x05] = probe;
    machine_start();
    samples.clear();
    stop_after = stops;
    instructions = 0;
    debug_hook = DebugHook{.active = hooked, .before = [] {}, .after = count_and_stop};
    FrameRun run{};
    frame_state.redraw_pending = true;
    for (int frame = 0; frame < 2; ++frame)
        while (!machine_frame())
            run.stops.emplace_back(instructions, frame_cycles);
    run.samples = samples;
    run.picture = surface_checksum(ScreenKind::Vga);
    run.pc = static_cast<std::uint16_t>(cpu_state.PC);
    run.cycles = frame_cycles;
    run.keyboard_samples = keyboard.sample_number;
    return run;
}

}  // namespace

// A frame stopped at an instruction boundary and resumed goes on exactly as
// if it had not stopped: the same cycles, raster bits, keyboard samplings
// and picture.
TEST(FrameStop, AStoppedFrameResumesExactly)
{
    const FrameRun plain = run_frames({}, false);
    const FrameRun counted = run_frames({}, true);
    ASSERT_GT(plain.samples.size(), 2 * 6000u);
    EXPECT_EQ(counted.samples, plain.samples) << "the watched bursts run as the plain ones";
    EXPECT_EQ(counted.picture, plain.picture);

    // Stops in the lines above the picture, in a redrawn row's slices, at
    // the last line, in the frame's tail and in the second frame.
    const std::vector<std::uint32_t> stops = {1, 2, 700, 1070, 1071, 3000, 6350, 6640, 6655, 9000, 13000};
    const FrameRun stopped = run_frames(stops, true);
    ASSERT_EQ(stopped.stops.size(), stops.size());
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const auto [ran, cycle] = stopped.stops[i];
        EXPECT_EQ(ran, stops[i]) << "stops after the instruction that asked";
        // The probe that ran last before the stop took its 3 cycles then.
        const std::uint32_t started = std::get<0>(plain.samples[ran - 1]);
        EXPECT_EQ(cycle % cycles_per_frame, (started + 3) % cycles_per_frame) << "stop " << i;
    }
    EXPECT_EQ(stopped.samples, plain.samples);
    EXPECT_EQ(stopped.picture, plain.picture);
    EXPECT_EQ(stopped.pc, plain.pc);
    EXPECT_EQ(stopped.cycles, plain.cycles);
    EXPECT_EQ(stopped.keyboard_samples, plain.keyboard_samples) << "no line's start served twice";
}

TEST(FrameStop, AStopAskedBetweenFramesComesBeforeTheFirstInstruction)
{
    const FrameRun plain = run_frames({}, false);
    fresh_machine();
    poke(0x4000, {0x05});
    poke(0xFFFE, {0x40, 0x00});
    extra_opcodes[0x05] = probe;
    machine_start();
    samples.clear();
    frame_state.redraw_pending = true;
    machine_request_stop();
    EXPECT_FALSE(machine_frame());
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(frame_cycles, 0u);
    EXPECT_TRUE(machine_run.position.running);
    EXPECT_TRUE(machine_frame()) << "the request was served: the frame runs to its end";
    EXPECT_TRUE(machine_frame());
    EXPECT_EQ(samples, plain.samples);
}
