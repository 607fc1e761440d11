#include "debugger/disassembler.h"

#include <cstdarg>
#include <cstdio>

#include "cpu/cpu_state.h"
#include "cpu/opcodes.h"
#include "debugger/symbols.h"
#include "memory/pages.h"
#include "app/console.h"

std::uint16_t disasm_cursor = 0;

// Where a line goes: the console at its cursor, or a string (the trace).
static std::string* capture = nullptr;

__attribute__((format(printf, 1, 2))) static void emit(const char* format, ...)
{
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (capture)
        *capture += text;
    else
        console_print("%s", text);
}

// An address operand by its name when the symbols have one; the listing's
// columns hold a name of up to 24 characters.
static bool emit_name(std::uint32_t address)
{
    const Symbol* s = name_at(static_cast<std::uint16_t>(address));
    if (!s)
        return false;
    emit("%.24s", s->name.c_str());
    return true;
}

// Built at compile time from the instruction set's one table.
static constexpr std::array<std::array<MnemonicEntry, 256>, 3> make_mnemonic_table()
{
    std::array<std::array<MnemonicEntry, 256>, 3> table{};
    for (int page = 0; page < 3; ++page)
        for (int code = 0; code < 256; ++code) {
            const OpcodeInfo& info = opcode_pages[page][code];
            MnemonicEntry& entry = table[page][code];
            entry = {{'I', 'L', 'L', 0, 0, 0}, 0};
            if (!info.mnemonic)
                continue;
            entry.name.fill(0);
            for (std::size_t k = 0; k + 1 < entry.name.size() && info.mnemonic[k]; ++k)
                entry.name[k] = info.mnemonic[k];
            entry.mode = info.mode;
        }
    return table;
}

const std::array<std::array<MnemonicEntry, 256>, 3> mnemonic_table = make_mnemonic_table();

static std::uint8_t next_byte()
{
    // The trace looks ahead of the processor: its reads must not move the
    // palette pointer behind 0xA7DA.
    if (capture)
        return static_cast<std::uint8_t>(cell_at(disasm_cursor++));
    return read_byte(disasm_cursor++);
}

static unsigned next_word()
{
    const unsigned high = next_byte();
    return high << 8 | next_byte();
}

// Names by TFR/EXG register code; 6, 7 and 12..15 name nothing.
static constexpr const char* register_names[16] = {"D", "X", "Y", "U", "S", "PC", "", "",
                                                   "A", "B", "CC", "DP", "", "", "", ""};
static constexpr const char* index_names[4] = {"X", "Y", "U", "S"};
// Push/pull post-byte bit names from bit 0 up, for each stack.
static constexpr const char* s_stack_bits[8] = {"CC", "A", "B", "DP", "X", "Y", "U", "PC"};
static constexpr const char* u_stack_bits[8] = {"CC", "A", "B", "DP", "X", "Y", "S", "PC"};

static void print_register_list(const MnemonicEntry& entry, std::uint8_t list)
{
    const char* const* names = entry.name[3] == 'S' ? s_stack_bits : u_stack_bits;
    const bool push = entry.name[2] == 'H'; // pushes list from bit 7, pulls from bit 0
    bool first = true;
    for (int k = 0; k < 8; ++k) {
        const int bit = push ? 7 - k : k;
        if (!(list >> bit & 1))
            continue;
        emit(first ? "%s" : ",%s", names[bit]);
        first = false;
    }
}

void format_indexed(std::uint8_t post)
{
    const char* r = index_names[post >> 5 & 3];
    if (!(post & 0x80)) {
        const int n = (post & 0x0F) - (post & 0x10);
        if (n >= 0)
            emit("%x,%s", n, r);
        else
            emit("-%x,%s", -n, r);
        return;
    }
    switch (post & 0x1F) {
    case 0x00: emit(",%s+", r); break;
    case 0x01: emit(",%s++", r); break;
    case 0x02: emit(",-%s", r); break;
    case 0x03: emit(",--%s", r); break;
    case 0x04: emit(",%s", r); break;
    case 0x05: emit("B,%s", r); break;
    case 0x06: emit("A,%s", r); break;
    case 0x08: emit("%x,%s", next_byte(), r); break;
    case 0x09: emit("%x,%s", next_word(), r); break;
    case 0x0B: emit("D,%s", r); break;
    case 0x0C: emit("%x,PC", next_byte()); break;
    case 0x0D: emit("%x,PC", next_word()); break;
    case 0x11: emit("[,%s++]", r); break;
    case 0x13: emit("[,--%s]", r); break;
    case 0x14: emit("[,%s]", r); break;
    case 0x15: emit("[B,%s]", r); break;
    case 0x16: emit("[A,%s]", r); break;
    case 0x18: emit("[%x,%s]", next_byte(), r); break;
    case 0x19: emit("[%x,%s]", next_word(), r); break;
    case 0x1B: emit("[D,%s]", r); break;
    case 0x1C: emit("[%x,PC]", next_byte()); break;
    case 0x1D: emit("[%x,PC]", next_word()); break;
    case 0x1F: {
        const unsigned address = next_word();
        emit("[");
        if (!emit_name(address))
            emit("%x", address);
        emit("]");
        break;
    }
    default: emit("Illegal !"); break;
    }
}

void disassemble_line()
{
    emit("%04X ", disasm_cursor);
    const std::uint8_t b = next_byte();
    const MnemonicEntry* entry;
    if (b == 0x10 || b == 0x11) {
        const std::uint8_t c = next_byte();
        entry = &mnemonic_table[b == 0x10 ? 1 : 2][c];
        emit("%02X %02X ", b, c);
    } else {
        entry = &mnemonic_table[0][b];
        emit("%02X    ", b);
    }
    const MnemonicEntry& e = *entry;
    emit("%-4s ", e.name.data());

    switch (e.mode) {
    case 'i': emit("#%02X", next_byte()); break;
    case 'I': {
        const std::uint8_t high = next_byte();
        emit("#%02X", high);
        emit("%02X", next_byte());
        break;
    }
    case 'd': {
        // Named by the direct page the processor has now: the page the code
        // around PC runs with.
        const std::uint8_t low = next_byte();
        if (const Symbol* s = name_at(static_cast<std::uint16_t>((cpu_state.DP & 0xFF) << 8 | low)))
            emit("<%.24s", s->name.c_str());
        else
            emit(".%02X", low);
        break;
    }
    case 'e': {
        const unsigned address = next_word();
        if (!emit_name(address))
            emit(">%04X", address);
        break;
    }
    case 'o': {
        const auto s = static_cast<std::int8_t>(next_byte());
        const unsigned target = static_cast<unsigned>((disasm_cursor + s) & 0xFFFF);
        if (!emit_name(target))
            emit(">%04X", target);
        break;
    }
    case 'O': {
        const unsigned s = next_word();
        const unsigned target = (disasm_cursor + s) & 0xFFFF;
        if (!emit_name(target))
            emit(">%04X", target);
        break;
    }
    case 'r': {
        const std::uint8_t p = next_byte();
        emit("%s,%s", register_names[p >> 4], register_names[p & 0x0F]);
        break;
    }
    case 'R': print_register_list(e, next_byte()); break;
    case 'x': format_indexed(next_byte()); break;
    default: break; // inherent or undefined: no operand
    }
}

std::string disassemble_text(std::uint16_t address)
{
    std::string text;
    const std::uint16_t kept = disasm_cursor;
    disasm_cursor = address;
    capture = &text;
    disassemble_line();
    capture = nullptr;
    disasm_cursor = kept;
    return text;
}

std::uint16_t instruction_end(std::uint16_t address)
{
    std::string text;
    const std::uint16_t kept = disasm_cursor;
    disasm_cursor = address;
    capture = &text;
    disassemble_line();
    capture = nullptr;
    const std::uint16_t end = disasm_cursor;
    disasm_cursor = kept;
    return end;
}
