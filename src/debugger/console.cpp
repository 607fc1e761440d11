#include "debugger/console.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "frame/frame.h"
#include "app/session.h"
#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "debugger/breakpoints.h"
#include "debugger/disassembler.h"
#include "debugger/memory_manager.h"
#include "debugger/s19.h"
#include "debugger/symbols.h"
#include "debugger/trace.h"
#include "devices/io_registers.h"
#include "memory/pages.h"
#include "app/console.h"
#include "app/host.h"
#include "video/palette.h"
#include "video/screen.h"

// The name last typed for the l command, kept between openings.
static char s19_file_name[256];

static constexpr const char* help_lines[] = {
    "s : step",
    "u : go until PC > actual PC",
    "b : set breakpoint",
    "d : display screen",
    "r : display registers",
    "q : quit debugger",
    "m : memory manager",
    "l : load S19 file",
    "p : set PC",
};

// The debugger's later keys, in the columns between the seed's help and
// the listing, clear of the prompts' rows.
static constexpr const char* more_help_lines[] = {
    "k : points", "o : over", "e : out", "n : frame", "y : syms", "t : trace",
};

// The name last typed for y and t.
static char symbol_file_name[256];
static char trace_file_name[256];

void show_registers()
{
    const CpuState& c = cpu_state;
    console_goto(1, 1);
    console_print("PC : %04x DP : %02x", c.PC, c.DP);
    console_goto(1, 2);
    console_print("X  : %04x Y  : %04x", c.X, c.Y);
    console_goto(1, 3);
    console_print("U  : %04x S  : %04x", c.U, c.S);
    console_goto(1, 4);
    console_print("A  : %02x   B  : %02x", c.A, c.B);
    char flags[9];
    for (int bit = 7; bit >= 0; --bit)
        flags[7 - bit] = (c.CC >> bit & 1) ? "CVZNIHFE"[bit] : '.';
    flags[8] = 0;
    console_goto(1, 5);
    console_print("CC : %s", flags);
    console_goto(1, 6);
    console_print("[S  ] [S+1] [S+2] [S+3] [S+4]\n");
    std::uint8_t stack[5];
    for (int i = 0; i < 5; ++i)
        stack[i] = read_byte(c.S + i);
    console_goto(1, 7);
    console_print(" %2X    %2X    %2X    %2X    %2X\n", stack[0], stack[1], stack[2], stack[3], stack[4]);
}

bool run_until_past(std::uint32_t low)
{
    StopMap past{};
    for (std::uint32_t pc = low + 1; pc <= low + 8 && pc <= 0xFFFF; ++pc)
        mark_stop(past, pc);
    // Escape is looked for every 4096 instructions: often enough to answer
    // at once, rarely enough to cost nothing next to the instructions. The
    // run has no time limit: frame_cycles counts on, and the loop's cycle
    // target is one it can only meet by landing on it, when it goes on.
    constexpr std::uint32_t poll_every = 4096;
    for (;;) {
        for (std::uint32_t ran = 0; ran < poll_every;) {
            ran += cpu_run_until(UINT32_MAX, poll_every - ran, past);
            if (stop_marked(past, cpu_state.PC))
                return true;
        }
        if (host.console_escape_pressed())
            return false;
    }
}

// A run can take a while: the window shows this until the next pass.
static void run_from_console(std::uint32_t low)
{
    console_goto(1, 22);
    console_print("Running... <Esc> stops");
    run_until_past(low);
}

// Why the machine stands here, where in its frame, and how long it ran:
// rows 8 to 10, in the 39 columns left of the listing.
static void show_stop()
{
    const StopInfo& s = breakpoints.last_stop;
    console_text_colour(LIGHTGREEN);
    console_goto(1, 8);
    console_print("%.39s", stop_reason_text(s).c_str());
    console_goto(1, 9);
    console_print("frame %ld line %u cycle %u", s.frame, s.cycle / cycles_per_line, s.cycle);
    console_goto(1, 10);
    const std::uint64_t ran = machine_cycles() - breakpoints.stop_cycles;
    console_print("%.39s", ("cycles: " + std::to_string(breakpoints.ran_cycles) + " since the last stop" +
                            (ran ? ", +" + std::to_string(ran) : std::string()))
                               .c_str());
}

void show_console_pass()
{
    console_background(BLACK);
    console_text_colour(LIGHTCYAN);
    console_clear();
    for (int i = 0; i < 9; ++i) {
        console_goto(1, 12 + i);
        console_print("%s", help_lines[i]);
    }
    for (int i = 0; i < 6; ++i) {
        console_goto(29, 12 + i);
        console_print("%s", more_help_lines[i]);
    }
    show_stop();
    console_text_colour(YELLOW);
    pack_cc();
    show_registers();
    console_text_colour(WHITE);
    disasm_cursor = static_cast<std::uint16_t>(cpu_state.PC);
    for (int row = 1; row <= 16; ++row) {
        console_goto(40, row);
        // A label takes a row of its own above its instruction.
        if (const Symbol* label = row < 16 ? label_at(disasm_cursor) : nullptr) {
            console_print("%.39s:", label->name.c_str());
            console_goto(40, ++row);
        }
        disassemble_line();
    }
}

// A line at row 22 (a note on what was taken, or what was wrong).
static void show_note(const std::string& text)
{
    console_goto(1, 22);
    console_print("%.79s", text.c_str());
}

// The prompt of b and p: hex digits, a symbol or symbol+offset, "$" for hex
// that a symbol would shadow. Input left empty keeps the previous value; a
// sign reads the rest as a signed hex number; Escape or a name that is not
// defined cancels the command (false).
static bool read_hex_value(std::int32_t& value)
{
    console_goto(1, 20);
    console_print("Enter HEX Value :");
    char text[64];
    console_read_word(text, sizeof text);
    if (console_input_abandoned())
        return false;
    std::string error, note;
    if (text[0] == '-' || text[0] == '+') {
        char* end;
        const long v = std::strtol(text, &end, 16);
        if (*end || end == text + 1) {
            show_note("not a hex number: " + std::string(text));
            console_read_key();
            return false;
        }
        value = static_cast<std::int32_t>(v);
    } else if (text[0]) {
        std::uint32_t v;
        if (!read_address(text, v, error, note)) {
            show_note(error);
            console_read_key();
            return false;
        }
        value = static_cast<std::int32_t>(v);
    }
    console_goto(1, 21);
    console_print("Val is : %4X < OK >", static_cast<unsigned>(value));
    if (!note.empty())
        show_note(note);
    console_read_key();
    return true;
}

// k: the list of points, then one line to act on it.
static void breakpoint_screen()
{
    for (;;) {
        console_background(BLACK);
        console_text_colour(LIGHTCYAN);
        console_clear();
        console_goto(1, 1);
        console_print("Breakpoints and watchpoints");
        console_text_colour(WHITE);
        for (int k = 0; k < breakpoints.count; ++k) {
            console_goto(1, 2 + k % 19 + 0);
            if (k < 19)
                console_print("%2d %.74s", k + 1, describe_point(breakpoints.points[k]).c_str());
        }
        if (breakpoints.count == 0) {
            console_goto(1, 3);
            console_print("none");
        }
        console_text_colour(LIGHTCYAN);
        console_goto(1, 21);
        console_print("[x|r|w|rw] ADDR[-ADDR] [if A=$41|[ADDR]<>0] [count N]: set");
        console_goto(1, 22);
        console_print("-N: delete   !N: disable or enable   Enter: back");
        console_goto(1, 24);
        console_print("> ");
        char line[128];
        console_read_text(line, sizeof line);
        if (console_input_abandoned() || !line[0])
            return;
        std::string error, note;
        if (line[0] == '-' || line[0] == '!') {
            const int n = std::atoi(line + 1);
            if (n < 1 || n > breakpoints.count) {
                error = "no point " + std::string(line + 1);
            } else if (line[0] == '-') {
                remove_point(n - 1);
            } else {
                breakpoints.points[n - 1].enabled = !breakpoints.points[n - 1].enabled;
                update_debug_hook();
            }
        } else {
            Breakpoint point;
            if (parse_point(line, point, error, note) && !add_point(point))
                error = "the list is full (" + std::to_string(max_breakpoints) + " points)";
        }
        if (!error.empty() || !note.empty()) {
            console_text_colour(error.empty() ? LIGHTGREEN : LIGHTRED);
            console_goto(1, 25);
            console_print("%.79s", (error.empty() ? note : error).c_str());
            console_read_key();
        }
    }
}

// A file name at row 20 into buffer; false when abandoned or empty.
static bool read_file_name(const char* prompt, char* buffer, std::size_t size)
{
    console_goto(1, 20);
    console_print("%s", prompt);
    console_read_word(buffer, size);
    return !console_input_abandoned() && buffer[0];
}

static void load_symbols_command()
{
    if (!read_file_name("Symbol file :", symbol_file_name, sizeof symbol_file_name))
        return;
    std::string error;
    show_note(load_symbols(symbol_file_name, error)
                  ? std::to_string(symbols.list.size()) + " symbols from " + symbol_file_name
                  : error);
    console_read_key();
}

static void trace_command()
{
    if (trace_active()) {
        stop_trace();
        show_note("trace stopped: " + trace.path);
        console_read_key();
        return;
    }
    if (!read_file_name("Trace file :", trace_file_name, sizeof trace_file_name))
        return;
    std::string error;
    show_note(start_trace(trace_file_name, error) ? "tracing to " + std::string(trace_file_name)
                                                  : "cannot trace: " + error);
    console_read_key();
}

// o: a call runs to its return, anything else is one step. False when the
// machine is to run (the console closes until the return).
static bool step_over()
{
    const std::uint32_t pc = cpu_state.PC;
    const std::uint8_t code = read_byte(pc);
    const std::uint8_t next = read_byte(pc + 1);
    const bool call = code == 0x17 || code == 0x8D || code == 0x9D || code == 0xAD || code == 0xBD ||
                      code == 0x3F || ((code == 0x10 || code == 0x11) && next == 0x3F);
    if (!call) {
        execute_instruction();
        return true;
    }
    breakpoints.step_over = true;
    breakpoints.return_pc = instruction_end(static_cast<std::uint16_t>(pc));
    breakpoints.return_s = cpu_state.S;
    update_debug_hook();
    return false;
}

static void show_io_registers()
{
    console_clear();
    console_text_colour(LIGHTCYAN);
    const Pia& p = io_state.system_pia;
    console_goto(1, 1);
    console_print("PIA SYS");
    console_goto(1, 2);
    console_print("ORA=%02X | ORB=%02X | CRA=%02X | CRB=%02X | DDRA=%02X | DDRB=%02X", p.ORA, p.ORB,
                  p.CRA, p.CRB, p.DDRA, p.DDRB);
    console_goto(1, 4);
    console_print("GATE VIDEO");
    console_goto(1, 5);
    // The first field is always 00: reading the palette port would move
    // the pointer shown beside it.
    console_print("E7DA=%02X | E7DB=%02X | E7DC=%02X | E7DD=%02X", 0u, palette_state.pointer, screen_state.display_mode,
                  memory.system_register);
}

static void load_s19_command()
{
    console_goto(1, 20);
    console_print("Enter filename ;");
    console_read_word(s19_file_name, sizeof s19_file_name);
    if (console_input_abandoned())
        return;
    console_goto(1, 21);
    console_print("File is : %s < OK >", s19_file_name);
    console_read_key();
    load_s19(s19_file_name);
    console_read_key();
}

void debugger_console()
{
    // Kept from one command to the next while the console is open.
    std::int32_t hex_value = 0;
    console_show_cursor(false);
    for (;;) {
        show_console_pass();
        switch (key_ascii(console_read_key())) {
        case 's': case 'S':
            execute_instruction();
            break;
        case 'u': case 'U':
            run_from_console(cpu_state.PC);
            break;
        case 'b': case 'B':
            if (!read_hex_value(hex_value))
                break;
            // PC is 16 bits: a value typed with a sign or beyond FFFF
            // names the address of its low 16 bits.
            run_from_console(static_cast<std::uint32_t>(hex_value) & 0xFFFF);
            break;
        case 'd': case 'D':
            screen_setup();
            console_read_key();
            text_screen();
            console_show_cursor(false);
            break;
        case 'r': case 'R':
            show_io_registers();
            console_read_key();
            break;
        case 'm': case 'M':
            memory_manager();
            break;
        case 'l': case 'L':
            load_s19_command();
            break;
        case 'p': case 'P':
            if (read_hex_value(hex_value))
                cpu_state.PC = static_cast<std::uint32_t>(hex_value) & 0xFFFF;
            break;
        case 'k': case 'K':
            breakpoint_screen();
            break;
        case 'o': case 'O':
            if (!step_over())
                return;
            break;
        case 'e': case 'E':
            breakpoints.step_out = true;
            breakpoints.out_s = cpu_state.S;
            update_debug_hook();
            return;
        case 'n': case 'N':
            breakpoints.stop_frame = frames_run + 1;
            update_debug_hook();
            return;
        case 'y': case 'Y':
            load_symbols_command();
            break;
        case 't': case 'T':
            trace_command();
            break;
        case 'q': case 'Q': case key_escape:
            return;
        }
    }
}

void hold_host_timers(std::uint32_t since_tick)
{
    const std::uint32_t held = tick_count.load(std::memory_order_relaxed) - since_tick;
    if (frame_state.wide_switch_tick != 0)
        frame_state.wide_switch_tick += held;
}

void debugger_session()
{
    const std::uint32_t opened = tick_count.load(std::memory_order_relaxed);
    note_console_stop();
    text_screen();
    debugger_console();
    leave_console_stop();
    hold_host_timers(opened);
    // The debugger's own runs counted into frame_cycles. Carried whole, a
    // run of a few seconds would leave minutes of frames with no
    // instruction: the machine would look frozen. Only the overshoot within
    // the frame is kept.
    frame_cycles %= cycles_per_frame;
    screen_setup();
}
