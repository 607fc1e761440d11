#include "debugger/breakpoints.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "frame/debug_hook.h"
#include "frame/frame.h"
#include "app/session.h"
#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "debugger/accesses.h"
#include "debugger/symbols.h"
#include "debugger/trace.h"
#include "memory/pages.h"

Breakpoints breakpoints;
void (*stop_handler)(const StopInfo& stop) = nullptr;

static constexpr const char* condition_registers[] = {"A", "B", "D", "X", "Y", "U", "S", "PC", "DP", "CC"};
static constexpr const char* op_texts[] = {"", "=", "<>", "<", ">", "<=", ">="};
static constexpr const char* kind_texts[] = {"x", "r", "w", "rw"};

static std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

static std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
        const std::size_t end = line.find_first_of(" \t", at);
        out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    return out;
}

static bool read_value16(const std::string& text, std::uint16_t& out, std::string& error, std::string& note)
{
    std::uint32_t v;
    if (!read_address(text, v, error, note))
        return false;
    out = static_cast<std::uint16_t>(v);
    return true;
}

static bool parse_condition(const std::string& text, PointCondition& c, std::string& error, std::string& note)
{
    std::size_t op_at;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) {
            error = "bad condition " + text + ": no ]";
            return false;
        }
        c.on_byte = true;
        if (!read_value16(text.substr(1, close - 1), c.address, error, note))
            return false;
        op_at = close + 1;
    } else {
        op_at = text.find_first_of("=<>!");
        const std::string reg = lower(text.substr(0, op_at));
        int found = -1;
        for (int k = 0; k < static_cast<int>(std::size(condition_registers)); ++k)
            if (reg == lower(condition_registers[k]))
                found = k;
        if (found < 0) {
            error = "bad condition " + text + ": a register (A B D X Y U S PC DP CC) or [ADDR] first";
            return false;
        }
        c.reg = found;
    }
    static constexpr struct {
        const char* text;
        ConditionOp op;
    } ops[] = {{"<>", ConditionOp::ne}, {"!=", ConditionOp::ne}, {"<=", ConditionOp::le}, {">=", ConditionOp::ge},
               {"==", ConditionOp::eq}, {"=", ConditionOp::eq},  {"<", ConditionOp::lt},  {">", ConditionOp::gt}};
    for (const auto& o : ops)
        if (op_at != std::string::npos && text.compare(op_at, std::char_traits<char>::length(o.text), o.text) == 0) {
            c.op = o.op;
            std::uint32_t v;
            if (!read_address(text.substr(op_at + std::char_traits<char>::length(o.text)), v, error, note))
                return false;
            c.value = v;
            return true;
        }
    error = "bad condition " + text + ": no comparison (= <> < > <= >=)";
    return false;
}

bool parse_point(const std::string& line, Breakpoint& point, std::string& error, std::string& note)
{
    point = Breakpoint{};
    const std::vector<std::string> w = words(line);
    std::size_t k = 0;
    if (w.empty()) {
        error = "an address is missing";
        return false;
    }
    if (w.size() > 1 && lower(w[1]) != "if" && lower(w[1]) != "count")
        for (int kind = 0; kind < 4; ++kind)
            if (lower(w[0]) == kind_texts[kind]) {
                point.kind = static_cast<PointKind>(kind);
                k = 1;
            }
    const std::string& range = w[k++];
    const std::size_t dash = range.find('-', 1);
    if (!read_value16(range.substr(0, dash), point.first, error, note))
        return false;
    point.last = point.first;
    if (dash != std::string::npos) {
        if (!read_value16(range.substr(dash + 1), point.last, error, note))
            return false;
        if (point.last < point.first) {
            error = "the range " + range + " ends before it starts";
            return false;
        }
    }
    while (k < w.size()) {
        const std::string word = lower(w[k]);
        if (word == "if" && k + 1 < w.size()) {
            if (!parse_condition(w[k + 1], point.condition, error, note))
                return false;
        } else if (word == "count" && k + 1 < w.size()) {
            const std::string& n = w[k + 1];
            // Digits only, up to a hundred million hits.
            long v = n.empty() ? -1 : 0;
            for (char c : n) {
                if (!std::isdigit(static_cast<unsigned char>(c)) || v >= 100000000) {
                    v = -1;
                    break;
                }
                v = v * 10 + (c - '0');
            }
            if (v < 1) {
                error = "count takes a number of hits from 1 up, not " + n;
                return false;
            }
            point.count = static_cast<std::uint32_t>(v);
        } else {
            error = "unexpected " + w[k] + " (if COND, count N)";
            return false;
        }
        k += 2;
    }
    point.text = line.substr(line.find_first_not_of(" \t"));
    while (!point.text.empty() && (point.text.back() == ' ' || point.text.back() == '\t'))
        point.text.pop_back();
    return true;
}

bool add_point(const Breakpoint& point)
{
    if (breakpoints.count >= max_breakpoints)
        return false;
    breakpoints.points[breakpoints.count++] = point;
    update_debug_hook();
    return true;
}

void remove_point(int index)
{
    if (index < 0 || index >= breakpoints.count)
        return;
    for (int k = index; k + 1 < breakpoints.count; ++k)
        breakpoints.points[k] = breakpoints.points[k + 1];
    breakpoints.points[--breakpoints.count] = Breakpoint{};
    update_debug_hook();
}

std::string describe_point(const Breakpoint& p)
{
    char text[96];
    int n = std::snprintf(text, sizeof text, "%-2s %04X", kind_texts[static_cast<int>(p.kind)], p.first);
    if (p.last != p.first)
        n += std::snprintf(text + n, sizeof text - n, "-%04X", p.last);
    const PointCondition& c = p.condition;
    if (c.op != ConditionOp::none) {
        if (c.on_byte)
            n += std::snprintf(text + n, sizeof text - n, " if [%04X]%s%X", c.address, op_texts[static_cast<int>(c.op)], c.value);
        else
            n += std::snprintf(text + n, sizeof text - n, " if %s%s%X", condition_registers[c.reg],
                               op_texts[static_cast<int>(c.op)], c.value);
    }
    if (p.count > 1)
        n += std::snprintf(text + n, sizeof text - n, " count %u", p.count);
    std::snprintf(text + n, sizeof text - n, " (%u hit%s)%s", p.hits, p.hits == 1 ? "" : "s", p.enabled ? "" : " off");
    return text;
}

std::uint64_t machine_cycles()
{
    return static_cast<std::uint64_t>(frames_run) * cycles_per_frame + frame_cycles;
}

static std::uint32_t register_value(int reg)
{
    const CpuState& c = cpu_state;
    switch (reg) {
    case 0: return c.A;
    case 1: return c.B;
    case 2: return c.A << 8 | c.B;
    case 3: return c.X;
    case 4: return c.Y;
    case 5: return c.U;
    case 6: return c.S;
    case 7: return c.PC;
    case 8: return c.DP;
    default: pack_cc(); return c.CC;
    }
}

static bool condition_holds(const PointCondition& c)
{
    if (c.op == ConditionOp::none)
        return true;
    const std::uint32_t v = c.on_byte ? cell_at(c.address) & 0xFF : register_value(c.reg);
    switch (c.op) {
    case ConditionOp::eq: return v == c.value;
    case ConditionOp::ne: return v != c.value;
    case ConditionOp::lt: return v < c.value;
    case ConditionOp::gt: return v > c.value;
    case ConditionOp::le: return v <= c.value;
    case ConditionOp::ge: return v >= c.value;
    default: return true;
    }
}

// A hit that holds its condition counts; the point stops from its count on.
static bool point_fires(Breakpoint& p)
{
    if (!condition_holds(p.condition))
        return false;
    ++p.hits;
    return p.hits >= p.count;
}

// before: the machine stands before the instruction at PC, which then runs
// unchecked when it goes on; after a data stop the next one is checked.
static void stop(bool before, StopReason reason, int point, std::uint16_t address = 0, std::uint8_t value = 0)
{
    Breakpoints& b = breakpoints;
    StopInfo& s = b.last_stop;
    s = {reason, point, static_cast<std::uint16_t>(cpu_state.PC), address, value, frames_run, frame_cycles};
    // A stop ends every run the console started.
    b.step_over = b.step_out = false;
    b.stop_frame = -1;
    b.stop_cycles = machine_cycles();
    b.ran_cycles = b.stop_cycles - b.resume_cycles;
    if (stop_handler)
        stop_handler(s);
    b.resuming = before;
    b.resume_pc = static_cast<std::uint16_t>(cpu_state.PC);
    b.resume_cycles = machine_cycles();
    update_debug_hook();
}

void note_console_stop()
{
    Breakpoints& b = breakpoints;
    b.last_stop = {StopReason::none, -1, static_cast<std::uint16_t>(cpu_state.PC), 0, 0, frames_run, frame_cycles};
    b.stop_cycles = machine_cycles();
    b.ran_cycles = b.stop_cycles - b.resume_cycles;
}

void leave_console_stop()
{
    Breakpoints& b = breakpoints;
    b.resuming = true;
    debug_hook.check_next = true;
    b.resume_pc = static_cast<std::uint16_t>(cpu_state.PC);
    b.resume_cycles = machine_cycles();
}

// What the instruction about to run will touch, and the opcode that decides
// whether it returns from a routine, kept for the check after it.
static InstructionAccesses pending;
static bool pending_return = false;

static bool data_points_set()
{
    for (int k = 0; k < breakpoints.count; ++k)
        if (breakpoints.points[k].enabled && breakpoints.points[k].kind != PointKind::execute)
            return true;
    return breakpoints.traps;
}

void check_before_instruction()
{
    Breakpoints& b = breakpoints;
    const std::uint16_t pc = static_cast<std::uint16_t>(cpu_state.PC);
    const bool skip = b.resuming && pc == b.resume_pc;
    b.resuming = false;
    debug_hook.check_next = false;
    if (!skip) {
        if (b.stop_frame >= 0 && frames_run >= b.stop_frame)
            stop(true, StopReason::next_frame, -1);
        else if (b.step_over && pc == b.return_pc && cpu_state.S >= b.return_s)
            stop(true, StopReason::step_over, -1);
        else
            for (int k = 0; k < b.count; ++k) {
                Breakpoint& p = b.points[k];
                if (p.enabled && p.kind == PointKind::execute && pc >= p.first && pc <= p.last && point_fires(p)) {
                    stop(true, StopReason::execute, k);
                    break;
                }
            }
    }
    pending.count = 0;
    if (data_points_set())
        pending = instruction_accesses();
    if (b.step_out) {
        const std::uint32_t at = cpu_state.PC;
        const std::uint32_t code = cell_at(at) & 0xFF;
        pending_return = code == 0x39 || code == 0x3B || ((code == 0x35) && (cell_at(at + 1) & 0x80));
    }
    trace_before_instruction();
}

static bool covers(const Breakpoint& p, const MemoryAccess& a, std::uint16_t& address)
{
    if (p.kind == PointKind::execute || (p.kind == PointKind::read && a.store) || (p.kind == PointKind::store && !a.store))
        return false;
    for (int k = 0; k < a.length; ++k) {
        const std::uint16_t byte = static_cast<std::uint16_t>(a.address + k);
        if (byte >= p.first && byte <= p.last) {
            address = byte;
            return true;
        }
    }
    return false;
}

void check_after_instruction()
{
    Breakpoints& b = breakpoints;
    trace_after_instruction();
    if (b.step_out && pending_return && cpu_state.S > b.out_s) {
        pending_return = false;
        return stop(false, StopReason::step_out, -1);
    }
    for (int n = 0; n < pending.count; ++n) {
        const MemoryAccess& a = pending.list[n];
        if (b.traps && a.store && static_cast<std::uint16_t>(debug_trap_address - a.address) < a.length) {
            pending.count = 0;
            return stop(false, StopReason::trap, -1, debug_trap_address, stored_byte(a, debug_trap_address));
        }
        for (int k = 0; k < b.count; ++k) {
            Breakpoint& p = b.points[k];
            std::uint16_t address;
            if (p.enabled && covers(p, a, address) && point_fires(p)) {
                pending.count = 0;
                return stop(false, a.store ? StopReason::store : StopReason::read, k, address,
                            a.store ? stored_byte(a, address) : static_cast<std::uint8_t>(cell_at(address)));
            }
        }
    }
}

// The addresses where the checks before an instruction can stop the
// machine, when nothing else needs them: execution points and the return of
// a step over. The checks after an instruction, the trace, the start of a
// frame and a step out look at every instruction.
static StopMap execution_stops;

static bool every_instruction_checked()
{
    const Breakpoints& b = breakpoints;
    return b.step_out || b.stop_frame >= 0 || data_points_set() || trace_active();
}

void update_debug_hook()
{
    const Breakpoints& b = breakpoints;
    bool any = b.step_over || b.step_out || b.stop_frame >= 0 || b.traps || trace_active();
    for (int k = 0; k < b.count && !any; ++k)
        any = b.points[k].enabled;
    const bool every = every_instruction_checked();
    if (any && !every) {
        execution_stops = StopMap{};
        for (int k = 0; k < b.count; ++k)
            if (b.points[k].enabled)
                for (std::uint32_t a = b.points[k].first; a <= b.points[k].last; ++a)
                    mark_stop(execution_stops, a);
        if (b.step_over)
            mark_stop(execution_stops, b.return_pc);
    }
    debug_hook = {any, check_before_instruction, check_after_instruction, every ? nullptr : &execution_stops,
                  b.resuming};
}

std::string stop_reason_text(const StopInfo& s)
{
    char text[96];
    const int point = s.point + 1;
    switch (s.reason) {
    case StopReason::execute: std::snprintf(text, sizeof text, "execution at %04X (point %d)", s.pc, point); break;
    case StopReason::read: std::snprintf(text, sizeof text, "read of %04X (point %d)", s.address, point); break;
    case StopReason::store:
        std::snprintf(text, sizeof text, "store of %02X at %04X (point %d)", s.value, s.address, point);
        break;
    case StopReason::step_over: std::snprintf(text, sizeof text, "stepped over to %04X", s.pc); break;
    case StopReason::step_out: std::snprintf(text, sizeof text, "stepped out to %04X", s.pc); break;
    case StopReason::next_frame: std::snprintf(text, sizeof text, "start of frame %ld", s.frame); break;
    case StopReason::trap: std::snprintf(text, sizeof text, "trap: %02X stored at %04X", s.value, s.address); break;
    default: std::snprintf(text, sizeof text, "F10: stopped at %04X", s.pc); break;
    }
    return text;
}
