#pragma once
// Breakpoints and watchpoints of the debugger, checked while the machine runs
// normally (in the frame loop, not only in the console's own runs). An
// execution point stops the machine before the instruction at its address or
// range runs; a read, store or access point stops it after the instruction
// that touched its bytes (the I/O page included). Each point may carry a
// condition on a register or a byte and a hit count, and can be disabled.
//
// A point is written as one line, the same in the console, after --break and
// in the file that keeps them between runs:
//   [x|r|w|rw] ADDR[-ADDR] [if COND] [count N]
// x execution (the default), r read, w store, rw either. COND is REG OP VALUE
// or [ADDR] OP VALUE, REG one of A B D X Y U S PC DP CC, OP one of = <> != <
// > <= >=. count N: the point stops from its Nth hit on (hits are counted
// only when the condition holds). Addresses and values are read as the
// console's prompts read them (symbols.h).
//
// The console's other runs (step over, step out, the next frame) are stops
// of the same kind, kept here beside the points.
#include <array>
#include <cstdint>
#include <string>

enum class PointKind : std::uint8_t { execute, read, store, access };
enum class ConditionOp : std::uint8_t { none, eq, ne, lt, gt, le, ge };

struct PointCondition {
    ConditionOp op = ConditionOp::none;
    bool on_byte = false;       // [address] rather than a register
    std::uint16_t address = 0;  // the byte
    int reg = 0;                // index into condition_registers
    std::uint32_t value = 0;
};

struct Breakpoint {
    PointKind kind = PointKind::execute;
    std::uint16_t first = 0, last = 0;  // inclusive
    PointCondition condition;
    std::uint32_t count = 1;  // stops from this hit on
    std::uint32_t hits = 0;
    bool enabled = true;
    std::string text;  // the line as typed, names kept: what the state file stores
};

constexpr int max_breakpoints = 32;

enum class StopReason : std::uint8_t {
    none, execute, read, store, step_over, step_out, next_frame, trap,
};

struct StopInfo {
    StopReason reason = StopReason::none;
    int point = -1;             // the point that hit, or -1
    std::uint16_t pc = 0;       // where the machine stands
    std::uint16_t address = 0;  // the byte read or stored
    std::uint8_t value = 0;     // the byte stored (stores and traps)
    long frame = 0;
    std::uint32_t cycle = 0;    // within the frame
};

struct Breakpoints {
    std::array<Breakpoint, max_breakpoints> points;
    int count = 0;
    // Step over: stop when PC comes back to return_pc with the stack no
    // deeper than at the call. Step out: stop at the first return that
    // leaves the stack above out_s.
    bool step_over = false;
    std::uint16_t return_pc = 0;
    std::uint32_t return_s = 0;
    bool step_out = false;
    std::uint32_t out_s = 0;
    long stop_frame = -1;       // stop before the first instruction of this frame
    bool traps = false;         // --debug-traps
    // An execution point at the PC the machine stopped on lets that
    // instruction run when it goes on.
    bool resuming = false;
    std::uint16_t resume_pc = 0;
    StopInfo last_stop;
    // The counter since the last stop: the cycles the machine ran between
    // going on and this stop, and the marks it counts from.
    std::uint64_t ran_cycles = 0;
    std::uint64_t stop_cycles = 0;    // machine_cycles() at this stop
    std::uint64_t resume_cycles = 0;  // machine_cycles() when it last went on
};

extern Breakpoints breakpoints;

// The unused I/O address whose stores stop the machine under --debug-traps.
constexpr std::uint16_t debug_trap_address = 0xA7FF;

// Parses a point line; false with `error` set ("bad condition: ...").
// `note` tells which reading of an ambiguous name or number was taken.
bool parse_point(const std::string& line, Breakpoint& point, std::string& error, std::string& note);
// Adds a point; false when the list is full.
bool add_point(const Breakpoint& point);
void remove_point(int index);
// The point as the list shows it: "x C000-C00F if A=41 count 3 (2 hits)".
std::string describe_point(const Breakpoint& point);
// Cycles run since the start, for the counter since the last stop.
std::uint64_t machine_cycles();

// Sets debug_hook to check the points and the console's runs when any is
// set, or the trace is on, and clears it otherwise. Called after every change.
void update_debug_hook();

// What a stop does: opens the console (or a headless --break-action). Set
// by the program around the machine; tests put their own.
extern void (*stop_handler)(const StopInfo& stop);

// "execution at C000 (point 1)", "store of 41 at 2000 (point 2)"...
std::string stop_reason_text(const StopInfo& stop);

// The console opened between frames (F10) is a stop too, and going on from
// it lets the instruction at PC run.
void note_console_stop();
void leave_console_stop();

// The hooks, for tests that drive instructions themselves.
void check_before_instruction();
void check_after_instruction();
