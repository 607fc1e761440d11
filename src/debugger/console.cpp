#include "debugger/console.h"

#include "frame/frame.h"
#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "debugger/disassembler.h"
#include "debugger/memory_manager.h"
#include "debugger/s19.h"
#include "memory/io_registers.h"
#include "memory/pages.h"
#include "ui/console.h"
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
    // Escape is looked for every 4096 instructions: often enough to answer
    // at once, rarely enough to cost nothing next to the instructions.
    for (std::uint32_t n = 1;; ++n) {
        execute_instruction();
        if (cpu_state.PC > low && cpu_state.PC <= low + 8)
            return true;
        if ((n & 4095) == 0 && host.console_escape_pressed())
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

static void show_pass()
{
    console_background(BLACK);
    console_text_colour(LIGHTCYAN);
    console_clear();
    for (int i = 0; i < 9; ++i) {
        console_goto(1, 12 + i);
        console_print("%s", help_lines[i]);
    }
    console_text_colour(YELLOW);
    pack_cc();
    show_registers();
    console_text_colour(WHITE);
    disasm_cursor = static_cast<std::uint16_t>(cpu_state.PC);
    for (int row = 1; row <= 16; ++row) {
        console_goto(40, row);
        disassemble_line();
    }
}

// The prompt of b and p. Input without a digit keeps the previous value;
// Escape cancels the command (false).
static bool read_hex_value(std::int32_t& value)
{
    console_goto(1, 20);
    console_print("Enter HEX Value :");
    console_read_hex(value);
    if (console_input_abandoned())
        return false;
    console_goto(1, 21);
    console_print("Val is : %4X < OK >", static_cast<unsigned>(value));
    console_read_key();
    return true;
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
        show_pass();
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
        case 'q': case 'Q': case key_escape:
            return;
        }
    }
}

void debugger_session()
{
    text_screen();
    debugger_console();
    // The debugger's own runs counted into frame_cycles. Carried whole, a
    // run of a few seconds would leave minutes of frames with no
    // instruction: the machine would look frozen. Only the overshoot within
    // the frame is kept.
    frame_cycles %= cycles_per_frame;
    screen_setup();
}
