#include "debugger/memory_manager.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/files.h"
#include "app/output_file.h"
#include "cpu/cpu_state.h"
#include "debugger/disassembler.h"
#include "debugger/symbols.h"
#include "memory/pages.h"
#include "app/console.h"

namespace {

// A bank field: which pages of the address space it maps and where its
// number is shown on the bank line (row 8).
struct BankField {
    int first_page, pages;
    int highest;
    int column;
};

// Field 2 offers the RAM banks of the machine only (the map's "/31" is the
// sibling machine's count). Field 3 puts a 4 KB monitor bank behind two
// pages: both show it, the second as a mirror, so no page points past the
// bank and the monitor also appears at 0xF000 where its code runs.
constexpr std::array<BankField, 4> bank_fields = {{
    {0, 4, 3, 12},
    {4, 2, 1, 26},
    {10, 4, 7, 61},
    {14, 2, 1, 76},
}};
constexpr int scroll_field = 4;

std::array<int, 4> bank_number;
int current_field = scroll_field;
int marked_field = 0;  // survives between openings

char load_name[16], save_name[16];
std::uint32_t from_address = 0, to_address = 0;

cell* bank_page(int field, int number, int k)
{
    switch (field) {
    case 0: return memory.rom_bank[number] + k * page_cells;
    case 1: return memory.ram_bank[0] + number * 2 * page_cells + k * page_cells;
    case 2: return memory.ram_bank[number] + k * page_cells;
    default: return memory.monitor_bank[number];
    }
}

void map_field(int field)
{
    const BankField& f = bank_fields[field];
    for (int k = 0; k < f.pages; ++k)
        memory.page_table[f.first_page + k] = bank_page(field, bank_number[field], k);
}

// The map box as it is seen; the frame is turned into code page 437 as it
// is printed.
constexpr const char* map_rows[] = {
    "┌──────────────────┬─────────┬───────────────────┬───────────────────┬─────────┐",
    "│0                3│4       5│6                 9│A                 D│E       F│",
    "│0     BASICs     F│0 Video F│0     System      F│0      User       F│0  I/O  F│",
    "│0      ROM       F│0  RAM  F│0      RAM        F│0      RAM        F│0  ROM  F│",
    "│0                F│0       F│0                 F│0                 F│0       F│",
    "├──────────────────┼─────────┼───────────────────┼───────────────────┼─────────┤",
    "│     bank   /3    │bank   /1│                   │     bank   /31    │bank   /1│",
    "└──────────────────┴─────────┘                   └───────────────────┴─────────┘",
};

struct BoxChar {
    char32_t unicode;
    std::uint8_t cp437;
};
constexpr BoxChar box_chars[] = {
    {U'─', 0xC4}, {U'│', 0xB3}, {U'┌', 0xDA}, {U'┐', 0xBF}, {U'└', 0xC0}, {U'┘', 0xD9},
    {U'├', 0xC3}, {U'┤', 0xB4}, {U'┬', 0xC2}, {U'┴', 0xC1}, {U'┼', 0xC5},
};

void print_box_row(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (*p < 0x80) {
            console_put(*p++);
            continue;
        }
        // The frame characters are three-byte sequences.
        const char32_t u = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        p += 3;
        std::uint8_t ch = '?';
        for (const BoxChar& b : box_chars)
            if (b.unicode == u)
                ch = b.cp437;
        console_put(ch);
    }
}

void colours(int text, int background)
{
    console_text_colour(text);
    console_background(background);
}

void print_at(int column, int row, const char* text)
{
    console_goto(column, row);
    console_print("%s", text);
}

// "Error !!!" and why, cut to the panel's width: the name is on the prompt
// line above.
void print_error(int column, int row, int error)
{
    console_goto(column, row);
    console_print("Error !!! %.26s", file_error_text(error));
}

void blank(int left, int right, int top, int bottom)
{
    for (int row = top; row <= bottom; ++row) {
        console_goto(left, row);
        for (int c = left; c <= right; ++c)
            console_put(' ');
    }
}

void draw_marker(int field, bool highlighted)
{
    if (field == scroll_field) {
        highlighted ? colours(BLACK, WHITE) : colours(WHITE, BLACK);
        print_at(39, 25, "->");
    } else {
        highlighted ? colours(BLACK, LIGHTGREEN) : colours(LIGHTGREEN, BLACK);
        console_goto(bank_fields[field].column, 8);
        console_print("%2d", bank_number[field]);
    }
}

void redraw_markers()
{
    draw_marker(marked_field, false);
    draw_marker(current_field, true);
    marked_field = current_field;
}

void show_cursor_while(auto read)
{
    console_show_cursor(true);
    read();
    console_show_cursor(false);
}

// Addresses are 16 bits: hex digits, a symbol or symbol+offset ("$" forces
// hex), as the console's prompts take them; a sign reads a signed hex
// number, which wraps (-1 is FFFF); nothing typed, or a name that is not
// defined, keeps the value. The field holds 14 characters up to column 40.
void read_address_field(std::uint32_t& address)
{
    show_cursor_while([&] {
        char text[15];
        console_read_word(text, sizeof text);
        if (console_input_abandoned() || !text[0])
            return;
        if (text[0] == '-' || text[0] == '+') {
            char* end;
            const long v = std::strtol(text, &end, 16);
            if (!*end && end != text + 1)
                address = static_cast<std::uint32_t>(v) & 0xFFFF;
            return;
        }
        std::uint32_t v;
        std::string error, note;
        if (read_address(text, v, error, note))
            address = v & 0xFFFF;
    });
}

void read_name(char (&name)[16])
{
    show_cursor_while([&] { console_read_word(name, sizeof name); });
}

void wait_for_space()
{
    for (;;) {
        const int ch = key_ascii(console_read_key());
        if (ch == ' ' || ch == key_escape)
            return;
    }
}

void jump()
{
    colours(WHITE, BLACK);
    print_at(4, 18, "Enter new address: ");
    std::uint32_t address = disasm_cursor;
    read_address_field(address);
    colours(WHITE, BLACK);
    blank(4, 40, 18, 18);
    if (console_input_abandoned())
        return;
    disasm_cursor = static_cast<std::uint16_t>(address);
    current_field = scroll_field;
    redraw_markers();
    scroll_windows();
}

void load_portion()
{
    colours(WHITE, BLACK);
    print_at(4, 18, "Enter file name: ");
    read_name(load_name);
    if (console_input_abandoned())
        return blank(4, 40, 18, 21);
    print_at(4, 19, "Enter address (from): ");
    read_address_field(from_address);
    if (console_input_abandoned())
        return blank(4, 40, 18, 21);
    std::FILE* f = open_regular_file(load_name, "rb");
    if (!f) {
        print_error(4, 20, errno);
    } else {
        // Straight into the cells the current mapping shows: no I/O, no
        // screen update, no protection of the ROM pages.
        std::uint32_t address = from_address;
        for (int byte; address <= 0xFFFF && (byte = std::fgetc(f)) != EOF; ++address)
            cell_at(address) = static_cast<cell>(byte);
        const int error = std::ferror(f) ? errno : 0;
        std::fclose(f);
        if (error)
            print_error(4, 20, error);
        else
            print_at(4, 20, "Completed");
    }
    print_at(4, 21, "<space> to resume");
    wait_for_space();
    blank(4, 40, 18, 21);
}

void save_portion()
{
    colours(WHITE, BLACK);
    print_at(4, 18, "Enter file name: ");
    // Escape at any prompt cancels the save before the file is touched.
    read_name(save_name);
    if (console_input_abandoned())
        return blank(4, 40, 18, 22);
    print_at(4, 19, "Enter address (from): ");
    read_address_field(from_address);
    if (console_input_abandoned())
        return blank(4, 40, 18, 22);
    print_at(4, 20, "Enter address (to): ");
    read_address_field(to_address);
    if (console_input_abandoned())
        return blank(4, 40, 18, 22);
    std::string bytes;
    for (std::uint32_t address = from_address; address <= to_address; ++address)
        bytes += static_cast<char>(cell_at(address) & 0xFF);
    // A full disk shows here, not as a short file reported complete.
    if (!write_output_file(save_name, bytes))
        print_error(4, 21, errno);
    else
        print_at(4, 21, "Completed");
    print_at(4, 22, "<space> to resume");
    wait_for_space();
    blank(4, 40, 18, 22);
}

void change_bank(int step)
{
    const int n = bank_number[current_field] + step;
    if (n < 0 || n > bank_fields[current_field].highest)
        return;
    bank_number[current_field] = n;
    map_field(current_field);
    redraw_markers();
}

void draw_screen()
{
    colours(WHITE, BLACK);
    console_clear();
    colours(LIGHTGRAY, BLUE);
    print_at(1, 1, "                               TO8 Memory Manager                               ");
    print_at(39, 10, "               Memory Dump                ");
    print_at(39, 15, "            6809 Disassembler             ");
    colours(WHITE, BLACK);
    for (int row = 2; row <= 7; ++row) {
        console_goto(1, row);
        print_box_row(map_rows[row - 2]);
    }
}

void draw_bank_lines()
{
    colours(LIGHTGREEN, BLACK);
    for (int row = 8; row <= 9; ++row) {
        console_goto(1, row);
        print_box_row(map_rows[row - 2]);
    }
    for (int field = 0; field < 4; ++field)
        draw_marker(field, false);
    colours(LIGHTCYAN, BLACK);
    print_at(4, 11, "l : load memory portion");
    print_at(4, 12, "s : save memory portion");
    print_at(4, 13, "j : jump to <address>  ");
    print_at(4, 14, "q : quit memory manager");
    print_at(4, 15, "TAB,+,- : navigate     ");
}

}  // namespace

void scroll_windows()
{
    const unsigned old = disasm_cursor >> 3;
    colours(WHITE, BLACK);
    console_copy_rect(42, 17, 80, 25, 42, 16);
    // 38 spaces: a character in the last cell of the screen would scroll it.
    blank(42, 79, 25, 25);
    console_goto(42, 25);
    disassemble_line();
    if (disasm_cursor >> 3 == old)
        return;
    console_copy_rect(42, 12, 80, 14, 42, 11);
    blank(42, 80, 14, 14);
    console_goto(42, 14);
    const std::uint32_t row = old * 8;
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = read_byte(row + i);
    console_print("%04X ", row);
    for (std::uint8_t b : bytes)
        console_print("%02X ", b);
    console_print(" ");
    for (std::uint8_t b : bytes)
        console_put(b >= 0x20 && b <= 0x7D ? b : '.');
}

void memory_manager()
{
    const std::array<cell*, 16> saved_mapping = memory.page_table;
    bank_number = {0, 0, memory.window_bank_value & 7, 0};
    disasm_cursor = static_cast<std::uint16_t>(cpu_state.PC);
    draw_screen();
    for (int i = 0; i < 10; ++i)
        scroll_windows();
    draw_bank_lines();
    draw_marker(marked_field, false);
    current_field = scroll_field;
    draw_marker(current_field, true);
    marked_field = current_field;

    for (;;) {
        switch (key_ascii(console_read_key())) {
        case key_tab:
            current_field = (current_field + 1) % 5;
            redraw_markers();
            break;
        case '+':
            if (current_field == scroll_field)
                scroll_windows();
            else
                change_bank(+1);
            break;
        case '-':
            if (current_field != scroll_field)
                change_bank(-1);
            break;
        case 'j': case 'J':
            jump();
            break;
        case 'l': case 'L':
            load_portion();
            break;
        case 's': case 'S':
            save_portion();
            break;
        case 'q': case 'Q': case key_escape:
            memory.page_table = saved_mapping;
            return;
        }
    }
}
