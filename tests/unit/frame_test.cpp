#include <gtest/gtest.h>

#include <vector>

#include "frame/frame.h"
#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "memory/pages.h"
#include "video/surfaces.h"
#include "support.h"
#include "video/screen.h"
#include "app/frame_loop.h"

namespace {

// A machine whose reset vector points at `program` in RAM at 0x4000, with an
// IRQ vector at 0x4800, ready for run_frame.
void machine_with(const Image& program, const Image& irq = {0x3B})
{
    fresh_machine();
    screen_state.display_mode = 0;
    poke(0x4000, program);
    poke(0x4800, irq);
    poke(0xFFF8, {0x48, 0x00});
    poke(0xFFFE, {0x40, 0x00});
    frame_loop_start();
}

std::uint32_t word_at(std::uint32_t address) { return read_byte(address) * 256u + read_byte(address + 1); }

// A probe instruction in place of an undefined opcode: it records what the
// program would read from 0xA7E7 at each cycle, costs `probe_cycles` cycles
// and jumps back to itself.
std::vector<std::pair<std::uint32_t, std::uint8_t>> probe_log;
std::uint32_t probe_cycles = 1;

void probe()
{
    probe_log.emplace_back(frame_cycles, static_cast<std::uint8_t>(memory.io_page[0x7E7]));
    frame_cycles += probe_cycles;
    cpu_state.PC = (cpu_state.PC - 1) & 0xFFFF;
}

void machine_with_probe(std::uint32_t cycles)
{
    machine_with({0x05});
    extra_opcodes[0x05] = probe;
    probe_cycles = cycles;
    probe_log.clear();
}

}  // namespace

TEST(Frame, RasterBitsMoveAtTheLineAndFrameBoundaries)
{
    machine_with_probe(1);
    run_frame();
    ASSERT_EQ(probe_log.size(), cycles_per_frame);
    std::uint32_t visible = 0, in_line = 0;
    for (auto [t, status] : probe_log) {
        const bool expect_visible = t >= 50 * 64 && t < 250 * 64;
        const bool expect_in_line = t < 300 * 64 && t % 64 >= 12 && t % 64 < 52;
        ASSERT_EQ((status & sync_visible) != 0, expect_visible) << "cycle " << t;
        ASSERT_EQ((status & sync_in_line) != 0, expect_in_line) << "cycle " << t;
        visible += expect_visible;
        in_line += expect_in_line;
    }
    EXPECT_EQ(visible, 12800u);
    EXPECT_EQ(in_line, 300u * 40);
    EXPECT_EQ(frame_state.sync_register & (sync_visible | sync_in_line), 0);
}

TEST(Frame, ABusyWaitOnBitSevenSeesTheVisibleArea)
{
    // Counts 13-cycle loop passes while bit 7 is set, then while it is clear.
    machine_with({
        0x8E, 0x00, 0x00,        // 4000 LDX #0
        0xB6, 0xA7, 0xE7,        // 4003 LDA $A7E7
        0x2A, 0xFB,              //      BPL $4003   wait for the visible area
        0x30, 0x01,              // 4008 LEAX 1,X
        0xB6, 0xA7, 0xE7,        //      LDA $A7E7
        0x2B, 0xF9,              //      BMI $4008
        0xBF, 0x50, 0x00,        //      STX $5000
        0x8E, 0x00, 0x00,        //      LDX #0
        0x30, 0x01,              // 4015 LEAX 1,X
        0xB6, 0xA7, 0xE7,        //      LDA $A7E7
        0x2A, 0xF9,              //      BPL $4015
        0xBF, 0x50, 0x02,        //      STX $5002
        0x20, 0xFE,              //      BRA *
    });
    for (int i = 0; i < 3; ++i)
        run_frame();
    const int set = static_cast<int>(word_at(0x5000)) * 13, clear = static_cast<int>(word_at(0x5002)) * 13;
    EXPECT_NEAR(set, 12800, 13);
    EXPECT_NEAR(clear, 7168, 13);
}

TEST(Frame, OvershootCarriesIntoTheNextBurstAndFrame)
{
    machine_with_probe(5);
    run_frame();
    // Bursts to 12 start instructions at 0, 5, 10: the one at 10 runs to 15,
    // so the 40-cycle burst starts at 15 and the line's last burst at 55.
    ASSERT_GE(probe_log.size(), 14u);
    EXPECT_EQ(probe_log[3].first, 15u);
    EXPECT_EQ(probe_log[3].second & sync_in_line, sync_in_line);
    EXPECT_EQ(probe_log[11].first, 55u);
    EXPECT_EQ(probe_log[11].second & sync_in_line, 0);
    // 3994 instructions reach 19970: two cycles carry over.
    EXPECT_EQ(probe_log.size(), 3994u);
    EXPECT_EQ(frame_cycles, 2u);
    probe_log.clear();
    run_frame();
    EXPECT_EQ(probe_log.front().first, 2u);
    EXPECT_EQ(frame_cycles, 4u);
}

TEST(Frame, CwaiStopsTheLinesUntilTheFrameInterrupt)
{
    machine_with(
        {
            0x3C, 0xEF,              // 4000 CWAI #$EF
            0x7C, 0x50, 0x00,        // 4002 INC $5000
            0x20, 0xFB,              //      BRA $4002
        },
        {
            0xB6, 0x50, 0x00,        // 4800 LDA $5000
            0xB7, 0x50, 0x02,        //      STA $5002   the count when the IRQ came
            0x7C, 0x50, 0x01,        //      INC $5001
            0x3B,                    //      RTI
        });
    poke(0x5000, {0, 0, 0xFF});
    run_frame();
    EXPECT_EQ(read_byte(0x5001), 1);  // one interrupt
    EXPECT_EQ(read_byte(0x5002), 0);  // and no instruction before it
    EXPECT_GT(read_byte(0x5000), 0);  // the frame's last stretch ran
    EXPECT_EQ(frame_cycles, 0u);      // the next frame starts at 0
    EXPECT_FALSE(frame_state.stop_flag);
    EXPECT_EQ(read_byte(0x7FF4), 0x80 | 0x40 | 0x20 | 0x0F);  // CC stacked with E, I clear
}

// SYNC waits for the frame interrupt, the machine's only one. Unmasked, it
// is taken with the return address after SYNC and no instruction run before
// it; masked, the program goes on after SYNC at the interrupt point, out of
// the picture and of any line, without taking it.
TEST(Frame, SyncWaitsForTheFrameInterrupt)
{
    struct Case {
        const char* what;
        std::uint8_t cc;
        std::uint8_t interrupts;
    };
    const Case cases[] = {{"unmasked: taken", 0x00, 1}, {"masked: goes on untaken", 0x10, 0}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        machine_with(
            {
                0xB6, 0xA7, 0xE7,    // 4000 LDA $A7E7
                0x2A, 0xFB,          //      BPL $4000   into the picture
                0x13,                // 4005 SYNC
                0xB6, 0xA7, 0xE7,    // 4006 LDA $A7E7
                0xB7, 0x50, 0x03,    //      STA $5003   the status as the wait ended
                0x7C, 0x50, 0x00,    // 400C INC $5000
                0x20, 0xFB,          //      BRA $400C
            },
            {
                0xB6, 0x50, 0x00,    // 4800 LDA $5000
                0xB7, 0x50, 0x02,    //      STA $5002   the count when the IRQ came
                0x7C, 0x50, 0x01,    //      INC $5001
                0x3B,                //      RTI
            });
        poke(0x5000, {0, 0, 0xFF, 0xFF});
        unpack_cc(t.cc);
        run_frame();
        EXPECT_EQ(read_byte(0x5001), t.interrupts);
        EXPECT_EQ(read_byte(0x5003) & (sync_visible | sync_in_line), 0);
        EXPECT_GT(read_byte(0x5000), 0);  // the frame's last stretch ran
        if (t.interrupts) {
            EXPECT_EQ(read_byte(0x5002), 0);  // nothing ran between SYNC and the IRQ
            EXPECT_EQ(word_at(0x7FFE), 0x4006u);
        }
        EXPECT_FALSE(frame_state.stop_flag);
    }
}

TEST(Frame, MaskedInterruptIsSkippedAndNotRemembered)
{
    const Image counter = {0x30, 0x01, 0x20, 0xFC};             // 4000 LEAX 1,X; BRA $4000
    const Image irq = {0xBF, 0x50, 0x02, 0x7C, 0x50, 0x01, 0x3B};  // STX $5002; INC $5001; RTI
    machine_with(counter, irq);
    poke(0x5001, {0});
    run_frame();  // CC = 0xFF after the reset: I is set
    run_frame();
    EXPECT_EQ(read_byte(0x5001), 0);
    // I cleared at the start of a frame: the interrupt comes at that frame's
    // interrupt point after line 300, not at once.
    poke(0x4004, {0x1C, 0xEF, 0x20, 0xF8});  // ANDCC #$EF; BRA $4000
    cpu_state.PC = 0x4004;
    cpu_state.X = 0;
    run_frame();
    EXPECT_EQ(read_byte(0x5001), 1);
    EXPECT_NEAR(static_cast<int>(word_at(0x5002)), 300 * 64 / 8, 2);
}

TEST(Frame, InterruptDivisorComesFromTheA7C7Cell)
{
    const Image counter = {0x7C, 0x50, 0x01, 0x3B};  // INC $5001; RTI
    const Image program = {0x1C, 0xEF, 0x20, 0xFE};  // ANDCC #$EF; BRA *
    struct Case {
        std::uint8_t cell;
        int interrupts;  // in 6 frames, ticks 0..5
    };
    for (const Case c : {Case{0, 6}, Case{9, 6}, Case{10, 3}, Case{25, 2}, Case{70, 1}}) {
        machine_with(program, counter);
        memory.io_page[0x7C7] = c.cell;
        poke(0x5001, {0});
        for (int i = 0; i < 6; ++i)
            run_frame();
        EXPECT_EQ(read_byte(0x5001), c.interrupts) << "cell " << int(c.cell);
    }
}

TEST(Frame, RedrawPendingRendersInRasterOrder)
{
    // The program switches to bitmap 16 when the raster is half-way down the
    // picture: the rows above are drawn in 40 columns, the rows below in
    // bitmap 16, from the same memory.
    machine_with({
        0xB6, 0xA7, 0xE7,        // 4000 LDA $A7E7    wait for the visible area
        0x2A, 0xFB,              //      BPL $4000
        0x8E, 0x01, 0x90,        //      LDX #400     400 x 16 cycles: 100 lines
        0x30, 0x1F,              // 400A LEAX -1,X
        0x12, 0x12, 0x12, 0x12,  //      NOP x 4
        0x26, 0xF8,              //      BNE $400A
        0x86, 0x7B,              //      LDA #$7B
        0xB7, 0xA7, 0xDC,        //      STA $A7DC
        0x20, 0xFE,              //      BRA *
    });
    for (std::uint32_t i = 0; i < 8000; ++i) {
        memory.ram_bank[0][i] = 0x21;         // 40 columns: fg 2, bg 1; bitmap 16: 2, 1
        memory.ram_bank[0][8192 + i] = 0xF0;  // 40 columns: 4 fg, 4 bg; bitmap 16: 15, 0
    }
    frame_state.redraw_pending = true;
    run_frame();
    EXPECT_EQ(screen_state.display_mode, 0x7B);
    EXPECT_TRUE(frame_state.redraw_pending);  // the change asks the next frame for a redraw
    auto pixel = [](int y, int x) { return vga_picture()[y * vga_width + x]; };
    for (int y : {0, 10, 95})
        EXPECT_EQ(pixel(y, 2), 3) << "row " << y;
    for (int y : {105, 150, 199})
        EXPECT_EQ(pixel(y, 2), 1) << "row " << y;
    run_frame();
    EXPECT_FALSE(frame_state.redraw_pending);
    EXPECT_EQ(pixel(10, 2), 1);
}

namespace {

// A one-cycle instruction that makes one register write when the frame
// reaches a given cycle: the raster redraw must show it from the pair of
// positions after the 2-cycle slice it falls in.
std::uint32_t write_cycle = 0;
std::uint32_t write_address = 0;
std::uint8_t write_value = 0;

void timed_write()
{
    if (frame_cycles == write_cycle)
        io_write(write_address, write_value);
    frame_cycles += 1;
    cpu_state.PC = (cpu_state.PC - 1) & 0xFFFF;
}

}  // namespace

TEST(Frame, ModeAndBankChangesMidRowShowFromTheNextPairOn)
{
    struct Case {
        const char* what;
        std::uint32_t address;
        std::uint8_t value;
        int offset;  // cycles into row 100's middle 40 (negative: before them)
        int first_changed;  // byte position in row 100 from which it shows
    };
    const Case cases[] = {
        {"mode, first cycle", 0xA7DC, 0x7B, 0, 2},
        {"mode, second cycle", 0xA7DC, 0x7B, 1, 2},
        {"mode, half-way", 0xA7DC, 0x7B, 17, 18},
        {"mode, last slice", 0xA7DC, 0x7B, 38, 40},
        {"mode, before the middle", 0xA7DC, 0x7B, -1, 0},
        {"bank, half-way", 0xA7DD, 0x40, 20, 22},
        {"bank, first cycle", 0xA7DD, 0x40, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine_with({0x05});
        extra_opcodes[0x05] = timed_write;
        io_write(0xA7DD, 0x00);
        for (std::uint32_t i = 0; i < 8000; ++i) {
            memory.ram_bank[0][i] = 0x21;         // 40 columns: fg 2, bg 1; bitmap 16: 2, 1
            memory.ram_bank[0][8192 + i] = 0xF0;  // 40 columns: 4 fg, 4 bg; bitmap 16: 15, 0
            memory.ram_bank[1][i] = 0x65;         // bank 1 in 40 columns: fg 6, bg 5
            memory.ram_bank[1][8192 + i] = 0xF0;
        }
        poke(0x4000, {0x05});  // the program, in bank 1's form plane (row 0)
        write_cycle = 50 * cycles_per_line + 100 * cycles_per_line + 12 + c.offset;
        write_address = c.address;
        write_value = c.value;
        frame_state.redraw_pending = true;
        run_frame();
        auto pixel = [](int y, int x) { return vga_picture()[y * vga_width + x]; };
        const std::uint8_t before = 3, after = c.address == 0xA7DC ? 1 : 7;  // pixel 2 of a position
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(pixel(100, 8 * x + 2), x < c.first_changed ? before : after) << "position " << x;
        EXPECT_EQ(pixel(99, 8 * 39 + 2), before);
        EXPECT_EQ(pixel(101, 2), after);
        EXPECT_TRUE(frame_state.redraw_pending);
    }
}

namespace {

// Like timed_write, a processor store instead of a register write.
void timed_store()
{
    if (frame_cycles == write_cycle)
        store_byte(write_address, write_value);
    frame_cycles += 1;
    cpu_state.PC = (cpu_state.PC - 1) & 0xFFFF;
}

}  // namespace

TEST(Frame, StoresAheadOfTheRasterInBankOneShowInTheRowBeingDrawn)
{
    // Bank 1 displayed and redrawn in raster order. Its plain addresses
    // (0x2000..0x5FFF) draw nothing by themselves: a store there shows only
    // if the raster has yet to reach its pair. Through the window (bank 1 at
    // 0x6000) every store draws itself, ahead of the raster or behind it.
    struct Case {
        int position;     // in row 100
        int offset;       // cycles into row 100's middle 40
        bool plain_shows; // through 0x4000 + index
    };
    const Case cases[] = {
        // The raster fetches pair k in the 2-cycle slice k of the middle.
        {1, 0, false},  {2, 0, true},   {2, 2, false},  {20, 0, true},   {20, 19, true},
        {20, 20, false}, {37, 3, true}, {37, 36, false}, {38, 36, true}, {38, 37, true},
        {38, 38, false}, {39, 3, true}, {39, 12, true},  {39, 37, true},  {39, 38, false},
    };
    for (bool window : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (window ? "window" : "plain") << ", position " << c.position
                                            << ", " << c.offset << " cycles in");
            machine_with({0x05});
            extra_opcodes[0x05] = timed_store;
            io_write(0xA7DD, 0x40);
            io_write(0xA7E5, 0x01);
            for (std::uint32_t i = 0; i < 8000; ++i) {
                memory.ram_bank[1][i] = 0x65;  // 40 columns: fg 6, bg 5
                memory.ram_bank[1][8192 + i] = 0x00;
            }
            poke(0x2100, {0x05});  // the program, in bank 1's colour plane past the picture
            cpu_state.PC = 0x2100;
            const std::uint32_t index = 100 * 40 + static_cast<std::uint32_t>(c.position);
            write_cycle = (50 + 100) * cycles_per_line + 12 + static_cast<std::uint32_t>(c.offset);
            write_address = (window ? 0x8000 : 0x4000) + index;
            write_value = 0xFF;
            frame_state.redraw_pending = true;
            run_frame();
            ASSERT_EQ(memory.ram_bank[1][8192 + index], 0xFFu);
            const bool shows = window || c.plain_shows;
            for (int x = 0; x < 40; ++x)
                for (int p = 0; p < 8; ++p)
                    ASSERT_EQ(vga_picture()[100 * vga_width + 8 * x + p], x == c.position && shows ? 7 : 6)
                        << "pixel " << 8 * x + p;
            EXPECT_EQ(vga_picture()[101 * vga_width + 8 * c.position], 6);
            // The watch on bank 1's plain pages ends with the picture.
            for (int page = 2; page < 6; ++page)
                EXPECT_FALSE(memory.video_page_flag[page]) << "page " << page;
        }
    }
}

namespace {

// A register write at row 50 and a store of 0xFF at position 39 of row 100,
// four cycles into its middle 40.
std::uint32_t remap_address = 0;
std::uint8_t remap_value = 0;

void remap_then_store()
{
    if (frame_cycles == (50 + 50) * cycles_per_line)
        io_write(remap_address, remap_value);
    if (frame_cycles == (50 + 100) * cycles_per_line + 16)
        store_byte(write_address, 0xFF);
    frame_cycles += 1;
    cpu_state.PC = (cpu_state.PC - 1) & 0xFFFF;
}

}  // namespace

TEST(Frame, TheRasterWatchFollowsTheDisplayedBankAndLeavesTheScreenPagesAsTheyWere)
{
    struct Case {
        const char* what;
        std::uint8_t system, window;         // 0xA7DD and 0xA7E5 as the frame starts
        std::uint32_t address, value;        // the write at row 50
        std::uint32_t store;                 // where position 39 of row 100 is stored
        bool window_flagged;                 // pages 6..9 after the frame
    };
    const Case cases[] = {
        {"bank 1 shown from row 50", 0x00, 0x02, 0xA7DD, 0x40, 0x4000, false},
        {"bank 1 in the window from row 50", 0x40, 0x02, 0xA7E5, 0x01, 0x8000, true},
        // Bits 6..7 = 2 show bank 1, and the window's bank 1 is no screen page.
        {"bank 1 in an unflagged window", 0x80, 0x01, 0xA7DC, 0x00, 0x8000, false},
        {"an unflagged window that becomes a screen page", 0x80, 0x01, 0xA7DD, 0x40, 0x8000, true},
    };
    const std::uint32_t index = 100 * 40 + 39;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine_with({0x05});
        extra_opcodes[0x05] = remap_then_store;
        io_write(0xA7DD, c.system);
        io_write(0xA7E5, c.window);
        for (std::uint32_t i = 0; i < 8000; ++i) {
            memory.ram_bank[1][i] = 0x65;  // 40 columns: fg 6, bg 5
            memory.ram_bank[1][8192 + i] = 0x00;
        }
        poke(0x2100, {0x05});
        cpu_state.PC = 0x2100;
        remap_address = c.address;
        remap_value = static_cast<std::uint8_t>(c.value);
        write_address = c.store + index;
        frame_state.redraw_pending = true;
        run_frame();
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(vga_picture()[100 * vga_width + 8 * 39 + p], 7) << "pixel " << 312 + p;
        EXPECT_EQ(vga_picture()[100 * vga_width + 8 * 38], 6);
        for (int page = 2; page < 10; ++page)
            EXPECT_EQ(memory.video_page_flag[page], page >= 6 && c.window_flagged) << "page " << page;
    }
}

TEST(Frame, DebuggerRequestRestoresTheScreenAndRedrawsIt)
{
    machine_with({0x20, 0xFE});
    for (std::uint32_t i = 0; i < 8000; ++i)
        memory.ram_bank[0][i] = 0x00;  // cells only: nothing drawn yet
    EXPECT_EQ(vga_picture()[0], 11);
    frame_state.menu_request = 3;
    run_frame();
    EXPECT_EQ(frame_state.menu_request, 0);
    EXPECT_EQ(screen_kind, ScreenKind::Vga);
    EXPECT_EQ(vga_picture()[0], 1);
    EXPECT_EQ(vga_picture()[vga_width * vga_height - 1], 1);
}

TEST(Frame, CyclesRunInTheDebuggerDoNotFreezeTheFollowingFrames)
{
    // INCA; BRA back: A counts the loop passes the frame runs.
    machine_with({0x4C, 0x20, 0xFD});
    frame_state.menu_request = 3;
    frame_cycles = 200 * cycles_per_frame + 100;  // as after a long run in the debugger
    run_frame();
    EXPECT_LT(frame_cycles, cycles_per_frame);
    const std::uint32_t a_before = cpu_state.A;
    run_frame();
    EXPECT_NE(cpu_state.A, a_before) << "the frame after the debugger executed nothing";
}

TEST(Frame, WideSwitchComesThreeSecondsAfterTheModeAndOnlyThen)
{
    machine_with({0x86, 0x2A, 0xB7, 0xA7, 0xDC, 0x20, 0xFE});  // LDA #$2A; STA $A7DC; BRA *
    run_frame();
    EXPECT_EQ(frame_state.wide_switch_tick, 150u);
    for (int i = 1; i < 150; ++i)
        run_frame();
    EXPECT_EQ(screen_kind, ScreenKind::Vga);
    run_frame();
    EXPECT_EQ(screen_kind, ScreenKind::Wide);
    EXPECT_EQ(frame_state.wide_switch_tick, 0u);

    // A frame slower than a tick can step over the exact tick: the switch
    // still comes at the first frame end past it.
    io_write(0xA7DC, 0x00);
    io_write(0xA7DC, mode_80_columns);
    tick_count = frame_state.wide_switch_tick + 2;
    run_frame();
    EXPECT_EQ(screen_kind, ScreenKind::Wide);

    // With nothing pending no tick value brings a switch.
    io_write(0xA7DC, 0x00);
    tick_count = 0;
    for (int i = 0; i < 3; ++i)
        run_frame();
    EXPECT_EQ(screen_kind, ScreenKind::Vga);
}

TEST(Frame, ResetSetsModeRegisterAndStackWithoutTouchingTheMapping)
{
    machine_with({0x20, 0xFE});
    io_write(0xA7DC, 0x7B);
    io_write(0xA7E5, 0x03);
    cell_at(0x20FE) = 0x55;
    cpu_state.A = 0x12;
    machine_reset();
    EXPECT_EQ(screen_state.display_mode, 0);
    EXPECT_EQ(memory.io_page[0x7DC], 0u);
    EXPECT_EQ(memory.system_register, 0x26);
    EXPECT_EQ(read_byte(0x20FE), 0);
    EXPECT_EQ(memory.page_table[6], memory.ram_bank[3]);
    EXPECT_EQ(cpu_state.PC, 0x4000u);
    EXPECT_EQ(cpu_state.S, 0x8000u);
    EXPECT_EQ(cpu_state.DP, 0u);
    EXPECT_EQ(cpu_state.A, 0x12u);
    pack_cc();
    EXPECT_EQ(cpu_state.CC, 0xFFu);
}
