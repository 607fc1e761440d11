// Breakpoints and watchpoints in the running machine: each case sets one
// point on a small program of our own and runs three frames, checking where
// and why the machine stopped, in which frame and at which cycle, and that
// going on from the stop leaves the same RAM and picture as a run with no
// point at all.
#include <gtest/gtest.h>

#include <vector>

#include "frame/debug_hook.h"
#include "frame/frame.h"
#include "app/session.h"
#include "cpu/cpu_state.h"
#include "debugger/accesses.h"
#include "debugger/breakpoints.h"
#include "app/host.h"
#include "debugger/console.h"
#include "debugger/symbols.h"
#include "memory/pages.h"
#include "app/console.h"
#include "video/surfaces.h"
#include "support.h"
#include "app/frame_loop.h"

namespace {

// Cycles by the data sheet on the right; the loop from 4003 takes 57.
const Image program = {
    0x8E, 0x20, 0x00,  // 4000 LDX #$2000     3
    0x86, 0x41,        // 4003 LDA #$41       2
    0xA7, 0x80,        // 4005 STA ,X+        6
    0xE6, 0x84,        // 4007 LDB ,X         4
    0xBD, 0x40, 0x20,  // 4009 JSR $4020      8
    0x7C, 0x21, 0x00,  // 400C INC $2100      7
    0x20, 0xF2,        // 400F BRA $4003      3
};
const Image routine = {
    0xF6, 0xA7, 0xE7,  // 4020 LDB $A7E7      5
    0x34, 0x02,        // 4023 PSHS A         6
    0xB7, 0x01, 0x00,  // 4025 STA $0100      5  (screen memory)
    0x35, 0x02,        // 4028 PULS A         6
    0x39,              // 402A RTS            5
};

std::vector<StopInfo> stops;
// What a stop does in these tests: noted; a console script runs if queued.
bool console_at_stop = false;
void record_stop(const StopInfo& stop)
{
    stops.push_back(stop);
    if (console_at_stop)
        debugger_console();
}

void start_machine()
{
    fresh_machine();
    poke(0x4000, program);
    poke(0x4020, routine);
    poke(0x2100, {0});
    poke(0xFFFE, {0x40, 0x00});
    frame_loop_start();
    frames_run = 0;
    unpack_cc(0x50);  // no frame interrupt: the cycle counts stay the program's
    cpu_state.S = 0x3000;
    breakpoints = Breakpoints{};
    symbols = SymbolTable{};
    stops.clear();
    console_at_stop = false;
    console_clear_keys();
    stop_handler = record_stop;
    update_debug_hook();
}

void run_frames(int n)
{
    for (int k = 0; k < n; ++k) {
        run_frame();
        ++frames_run;
    }
}

struct Outcome {
    std::vector<std::uint8_t> ram;
    std::vector<std::uint8_t> picture;
    CpuState cpu;
};

Outcome outcome()
{
    Outcome o;
    for (cell* bank : {memory.ram_bank[0], memory.ram_bank[1]})
        for (std::uint32_t i = 0; i < bank_cells; ++i)
            o.ram.push_back(static_cast<std::uint8_t>(bank[i]));
    o.picture.assign(vga_picture().begin(), vga_picture().end());
    pack_cc();
    o.cpu = cpu_state;
    return o;
}

Outcome reference_run()
{
    start_machine();
    run_frames(3);
    return outcome();
}

void set_point(const std::string& line, bool enabled = true)
{
    Breakpoint point;
    std::string error, note;
    ASSERT_TRUE(parse_point(line, point, error, note)) << line << ": " << error;
    point.enabled = enabled;
    ASSERT_TRUE(add_point(point));
}

}  // namespace

TEST(Breakpoints, EachPointStopsWhereItShouldAndGoingOnChangesNothing)
{
    const Outcome reference = reference_run();
    const struct Case {
        const char* point;
        StopReason reason;  // none: the point never stops
        std::uint16_t pc, address;
        std::uint8_t value;
        long frame;
        std::uint32_t cycle;
    } cases[] = {
        {"4009", StopReason::execute, 0x4009, 0, 0, 0, 15},
        {"x 4020-402A if A=$41", StopReason::execute, 0x4020, 0, 0, 0, 23},
        {"w 2000", StopReason::store, 0x4007, 0x2000, 0x41, 0, 11},
        {"r 2001", StopReason::read, 0x4009, 0x2001, 0, 0, 15},
        {"r A7E7", StopReason::read, 0x4023, 0xA7E7, 0, 0, 28},          // the I/O page
        {"w 0100", StopReason::store, 0x4028, 0x0100, 0x41, 0, 39},      // screen memory
        {"w 2FFE-2FFF", StopReason::store, 0x4020, 0x2FFE, 0x40, 0, 23}, // JSR's return address
        {"rw 2100 if [2100]=3", StopReason::read, 0x400F, 0x2100, 3, 0, 3 + 2 * 57 + 54},
        {"4003 count 400", StopReason::execute, 0x4003, 0, 0, 1, 3 + 399 * 57 - cycles_per_frame},
        // The 257th STA ,X+ puts 41 in 2100; 194 INCs later it is 3 again.
        {"w 2100 if [2100]=3 count 2", StopReason::store, 0x400F, 0x2100, 3, 1,
         3 + 449 * 57 + 54 - cycles_per_frame},
        {"x 4009 if X<2001", StopReason::none, 0, 0, 0, 0, 0},
        {"r 4000-4FFF", StopReason::none, 0, 0, 0, 0, 0},  // fetches are not reads
    };
    for (const Case& c : cases) {
        start_machine();
        set_point(c.point);
        run_frames(3);
        if (c.reason == StopReason::none) {
            EXPECT_TRUE(stops.empty()) << c.point;
        } else {
            ASSERT_FALSE(stops.empty()) << c.point;
            const StopInfo& s = stops[0];
            EXPECT_EQ(s.reason, c.reason) << c.point;
            EXPECT_EQ(s.point, 0) << c.point;
            EXPECT_EQ(s.pc, c.pc) << c.point;
            if (c.address != 0) {
                EXPECT_EQ(s.address, c.address) << c.point;
            }
            if (c.reason == StopReason::store) {
                EXPECT_EQ(s.value, c.value) << c.point;
            }
            EXPECT_EQ(s.frame, c.frame) << c.point;
            EXPECT_EQ(s.cycle, c.cycle) << c.point;
        }
        const Outcome after = outcome();
        EXPECT_TRUE(after.ram == reference.ram) << c.point << ": RAM differs";
        EXPECT_TRUE(after.picture == reference.picture) << c.point << ": picture differs";
        EXPECT_EQ(after.cpu.PC, reference.cpu.PC) << c.point;
        EXPECT_EQ(after.cpu.S, reference.cpu.S) << c.point;
    }
}

TEST(Breakpoints, HitsCountOnlyWhenTheConditionHoldsAndADisabledPointNeverCounts)
{
    start_machine();
    set_point("w 2100 if [2100]=3 count 3");
    set_point("4009", false);
    set_point("4003");  // every pass of the loop
    run_frames(1);
    EXPECT_EQ(breakpoints.points[0].hits, 1u);
    EXPECT_EQ(breakpoints.points[1].hits, 0u);
    // The point at 4003 stops every time round, and going on lets the
    // instruction it stopped before run rather than stopping again.
    const std::uint32_t loops = (cycles_per_frame - 3) / 57 + 1;
    EXPECT_EQ(breakpoints.points[2].hits, loops);
    EXPECT_EQ(stops.size(), loops);
}

TEST(Breakpoints, StepOverStepOutAndNextFrameRunTheMachineToTheirStop)
{
    const struct {
        const char* point;
        const char* keys;
        StopReason reason;
        std::uint16_t pc;
        std::uint32_t cycle;
    } cases[] = {
        {"4009", "o", StopReason::step_over, 0x400C, 15 + 8 + 5 + 6 + 5 + 6 + 5},
        {"4023", "e", StopReason::step_out, 0x400C, 28 + 6 + 5 + 6 + 5},
        {"4005", "o", StopReason::none, 0x4007, 0},  // not a call: one step in the console
    };
    for (const auto& c : cases) {
        start_machine();
        set_point(c.point);
        console_at_stop = true;
        console_queue_text(c.keys);
        breakpoints.points[0].count = 1;
        run_frames(1);
        if (c.reason == StopReason::none) {
            // The console stepped and closed; the next stop is the point's
            // own, a loop later.
            ASSERT_GE(stops.size(), 2u);
            EXPECT_EQ(stops[1].reason, StopReason::execute);
            EXPECT_EQ(stops[1].cycle, stops[0].cycle + 57);
            continue;
        }
        ASSERT_GE(stops.size(), 2u) << c.keys;
        EXPECT_EQ(stops[1].reason, c.reason) << c.keys;
        EXPECT_EQ(stops[1].pc, c.pc) << c.keys;
        EXPECT_EQ(stops[1].cycle, c.cycle) << c.keys;
    }

    start_machine();
    set_point("4009");
    console_at_stop = true;
    console_queue_text("k-1\r\rn");  // the point deleted, then the next frame
    run_frames(2);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(breakpoints.count, 0);
    EXPECT_EQ(stops[1].reason, StopReason::next_frame);
    EXPECT_EQ(stops[1].frame, 1);
    EXPECT_LT(stops[1].cycle, 8u);  // the frame's first instruction, past the last one's overshoot
    EXPECT_FALSE(debug_hook.active);  // nothing left to check
}

TEST(Breakpoints, DebugTrapStopsAfterTheStoreShowingTheValue)
{
    start_machine();
    poke(0x4020, {0x86, 0x5A, 0xB7, 0xA7, 0xFF, 0x39});  // LDA #$5A; STA $A7FF; RTS
    breakpoints.traps = true;
    update_debug_hook();
    run_frames(1);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops[0].reason, StopReason::trap);
    EXPECT_EQ(stops[0].value, 0x5A);
    EXPECT_EQ(stops[0].pc, 0x4025);
    EXPECT_EQ(stop_reason_text(stops[0]), "trap: 5A stored at A7FF");
}

TEST(Breakpoints, BadPointLinesAreRefusedWithTheReason)
{
    symbols.list = {{"start", 0xC000, true}};
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"", "an address is missing"},
        {"nowhere", "no symbol nowhere"},
        {"x 2000-1000", "the range 2000-1000 ends before it starts"},
        {"2000 if Q=1", "bad condition Q=1: a register (A B D X Y U S PC DP CC) or [ADDR] first"},
        {"2000 if [2000 = 1", "bad condition [2000: no ]"},
        {"2000 if A", "bad condition A: no comparison (= <> < > <= >=)"},
        {"2000 if A=zz", "no symbol zz"},
        {"2000 count 0", "count takes a number of hits from 1 up, not 0"},
        {"2000 count 3x", "count takes a number of hits from 1 up, not 3x"},
        {"2000 count 11111111111111111111111", "count takes a number of hits from 1 up, not 11111111111111111111111"},
        {"2000 count x1111111111111111111111", "count takes a number of hits from 1 up, not x1111111111111111111111"},
        {"2000 every 2", "unexpected every (if COND, count N)"},
    };
    for (const auto& c : cases) {
        Breakpoint point;
        std::string error, note;
        EXPECT_FALSE(parse_point(c.line, point, error, note)) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
    Breakpoint point;
    std::string error, note;
    ASSERT_TRUE(parse_point("  rw start+10-start+1F if DP>=$20 count 3 ", point, error, note)) << error;
    EXPECT_EQ(point.kind, PointKind::access);
    EXPECT_EQ(point.first, 0xC010);
    EXPECT_EQ(point.last, 0xC01F);
    EXPECT_EQ(point.count, 3u);
    EXPECT_EQ(point.text, "rw start+10-start+1F if DP>=$20 count 3");
    EXPECT_EQ(describe_point(point), "rw C010-C01F if DP>=20 count 3 (0 hits)");
    symbols = SymbolTable{};
}

TEST(Accesses, TheNextInstructionsReadsAndStoresAreKnownBeforeItRuns)
{
    struct Row {
        Image code;
        std::vector<MemoryAccess> expected;
    };
    const Row rows[] = {
        {{0xA6, 0x80}, {{0x1000, 1, false}}},                              // LDA ,X+
        {{0xED, 0x83}, {{0x0FFE, 2, true}}},                               // STD ,--X
        {{0xA6, 0x9F, 0x30, 0x00}, {{0x3000, 2, false}, {0x1234, 1, false}}},  // LDA [$3000]
        {{0xAE, 0x8C, 0x10}, {{0x5013, 2, false}}},                        // LDX $10,PCR
        {{0xE6, 0x85}, {{0x0FFF, 1, false}}},                              // LDB B,X with B = -1
        {{0x6C, 0x1F}, {{0x0FFF, 1, false}, {0x0FFF, 1, true}}},           // INC -1,X
        {{0x34, 0x76}, {{0x2000 - 8, 8, true}}},                           // PSHS U,Y,X,B,A
        {{0x37, 0x81}, {{0x4000, 3, false}}},                              // PULU PC,CC
        {{0x39}, {{0x2000, 2, false}}},                                    // RTS
        {{0x3F}, {{0x2000 - 12, 12, true}, {0xFFFA, 2, false}}},           // SWI
        {{0x9D, 0x80}, {{0x2000 - 2, 2, true}}},                           // JSR <$80: no operand read
        {{0x10, 0xDF, 0x40}, {{0x2140, 2, true}}},                         // STS <$40
        {{0x30, 0x89, 0x10, 0x00}, {}},                                    // LEAX $1000,X
    };
    for (const Row& row : rows) {
        fresh_machine();
        poke(0x5000, row.code);
        poke(0x3000, {0x12, 0x34});
        cpu_state.PC = 0x5000;
        cpu_state.X = 0x1000;
        cpu_state.B = 0xFF;
        cpu_state.S = 0x2000;
        cpu_state.U = 0x4000;
        cpu_state.DP = 0x21;
        const InstructionAccesses got = instruction_accesses();
        ASSERT_EQ(got.count, static_cast<int>(row.expected.size())) << std::hex << int(row.code[0]);
        for (int k = 0; k < got.count; ++k) {
            EXPECT_EQ(got.list[k].address, row.expected[k].address) << std::hex << int(row.code[0]);
            EXPECT_EQ(got.list[k].length, row.expected[k].length) << std::hex << int(row.code[0]);
            EXPECT_EQ(got.list[k].store, row.expected[k].store) << std::hex << int(row.code[0]);
        }
    }
}

TEST(Symbols, NamesWinOverHexDigitsUnlessDollarForcesHex)
{
    std::vector<Symbol> list;
    std::string error;
    ASSERT_TRUE(parse_symbols("; names\n1234 CAFE\n\nC000 start\r\nA7C1 PRB EQU\n", "t.sym", list, error)) << error;
    symbols.list = list;
    const struct {
        const char* text;
        std::uint32_t value;
        const char* note;  // nullptr: no note
    } cases[] = {
        {"CAFE", 0x1234, "CAFE is the symbol (1234); type $CAFE for the number"},
        {"$CAFE", 0xCAFE, nullptr},
        {"0xcafe", 0xCAFE, nullptr},
        {"ADD", 0x0ADD, nullptr},
        {"start", 0xC000, nullptr},
        {"start+1F", 0xC01F, nullptr},
        {"PRB", 0xA7C1, nullptr},
    };
    for (const auto& c : cases) {
        std::uint32_t value = 0;
        std::string note;
        ASSERT_TRUE(read_address(c.text, value, error, note)) << c.text << ": " << error;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(note, c.note ? c.note : "") << c.text;
    }
    std::uint32_t value;
    std::string note;
    EXPECT_FALSE(read_address("Start", value, error, note));  // names are case-sensitive
    EXPECT_EQ(error, "no symbol Start");
    EXPECT_TRUE(label_at(0xC000) && label_at(0xC000)->name == "start");
    EXPECT_EQ(label_at(0xA7C1), nullptr);  // equated names are no labels
    EXPECT_TRUE(name_at(0xA7C1) && name_at(0xA7C1)->name == "PRB");

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"C000\n", "t.sym:1: expected four hex digits and a name"},
        {"; ok\nC0000 x\n", "t.sym:2: expected four hex digits and a name"},
        {"C000 a-b\n", "t.sym:1: bad character in the name"},
        {"C000 a LABEL\n", "t.sym:1: only EQU may follow the name"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(parse_symbols(b.text, "t.sym", list, error)) << b.text;
        EXPECT_EQ(error, b.error) << b.text;
    }
    // A file that does not read leaves the names as they were.
    EXPECT_FALSE(load_symbols("/nonexistent/t.sym", error));
    EXPECT_TRUE(find_symbol("CAFE"));
    symbols = SymbolTable{};
}

// While the console is open the machine stands still: the 80-column
// switch due in 50 ticks is still 50 ticks away when it closes, however
// long the user took.
TEST(Breakpoints, TheConsoleHoldsTheHostTickTimers)
{
    start_machine();
    static int (*null_read_key)();
    null_read_key = host.console_read_key;
    host.console_read_key = [] {
        for (int k = 0; k < 30; ++k)
            timer_tick();  // half a second a key
        return null_read_key();
    };
    tick_count = 1000;
    frame_state.wide_switch_tick = 1050;
    console_queue_text("ssq");
    debugger_session();
    host.console_read_key = null_read_key;
    EXPECT_EQ(tick_count.load(), 1090u);
    EXPECT_EQ(frame_state.wide_switch_tick, 1140u);
}
