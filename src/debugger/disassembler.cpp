#include "debugger/disassembler.h"

#include "cpu/opcodes.h"
#include "memory/pages.h"
#include "ui/console.h"

std::array<std::array<MnemonicEntry, 256>, 3> mnemonic_table;
std::uint16_t disasm_cursor = 0;

void build_mnemonic_table()
{
    for (int page = 0; page < 3; ++page)
        for (int code = 0; code < 256; ++code) {
            const OpcodeInfo& info = opcode_pages[page][code];
            MnemonicEntry& entry = mnemonic_table[page][code];
            entry = {{'I', 'L', 'L', 0, 0, 0}, 0};
            if (!info.mnemonic)
                continue;
            entry.name.fill(0);
            for (std::size_t k = 0; k + 1 < entry.name.size() && info.mnemonic[k]; ++k)
                entry.name[k] = info.mnemonic[k];
            entry.mode = info.mode;
        }
}

static std::uint8_t next_byte()
{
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
        console_print(first ? "%s" : ",%s", names[bit]);
        first = false;
    }
}

void format_indexed(std::uint8_t post)
{
    const char* r = index_names[post >> 5 & 3];
    if (!(post & 0x80)) {
        const int n = (post & 0x0F) - (post & 0x10);
        if (n >= 0)
            console_print("%x,%s", n, r);
        else
            console_print("-%x,%s", -n, r);
        return;
    }
    switch (post & 0x1F) {
    case 0x00: console_print(",%s+", r); break;
    case 0x01: console_print(",%s++", r); break;
    case 0x02: console_print(",-%s", r); break;
    case 0x03: console_print(",--%s", r); break;
    case 0x04: console_print(",%s", r); break;
    case 0x05: console_print("B,%s", r); break;
    case 0x06: console_print("A,%s", r); break;
    case 0x08: console_print("%x,%s", next_byte(), r); break;
    case 0x09: console_print("%x,%s", next_word(), r); break;
    case 0x0B: console_print("D,%s", r); break;
    case 0x0C: console_print("%x,PC", next_byte()); break;
    case 0x0D: console_print("%x,PC", next_word()); break;
    case 0x11: console_print("[,%s++]", r); break;
    case 0x13: console_print("[,--%s]", r); break;
    case 0x14: console_print("[,%s]", r); break;
    case 0x15: console_print("[B,%s]", r); break;
    case 0x16: console_print("[A,%s]", r); break;
    case 0x18: console_print("[%x,%s]", next_byte(), r); break;
    case 0x19: console_print("[%x,%s]", next_word(), r); break;
    case 0x1B: console_print("[D,%s]", r); break;
    case 0x1C: console_print("[%x,PC]", next_byte()); break;
    case 0x1D: console_print("[%x,PC]", next_word()); break;
    case 0x1F: console_print("[%x]", next_word()); break;
    default: console_print("Illegal !"); break;
    }
}

void disassemble_line()
{
    console_print("%04X ", disasm_cursor);
    const std::uint8_t b = next_byte();
    const MnemonicEntry* entry;
    if (b == 0x10 || b == 0x11) {
        const std::uint8_t c = next_byte();
        entry = &mnemonic_table[b == 0x10 ? 1 : 2][c];
        console_print("%02X %02X ", b, c);
    } else {
        entry = &mnemonic_table[0][b];
        console_print("%02X    ", b);
    }
    const MnemonicEntry& e = *entry;
    console_print("%-4s ", e.name.data());

    switch (e.mode) {
    case 'i': console_print("#%02X", next_byte()); break;
    case 'I': {
        const std::uint8_t high = next_byte();
        console_print("#%02X", high);
        console_print("%02X", next_byte());
        break;
    }
    case 'd': console_print(".%02X", next_byte()); break;
    case 'e': {
        const std::uint8_t high = next_byte();
        console_print(">%02X", high);
        console_print("%02X", next_byte());
        break;
    }
    case 'o': {
        const auto s = static_cast<std::int8_t>(next_byte());
        console_print(">%04X", static_cast<unsigned>((disasm_cursor + s) & 0xFFFF));
        break;
    }
    case 'O': {
        const unsigned s = next_word();
        console_print(">%04X", (disasm_cursor + s) & 0xFFFF);
        break;
    }
    case 'r': {
        const std::uint8_t p = next_byte();
        console_print("%s,%s", register_names[p >> 4], register_names[p & 0x0F]);
        break;
    }
    case 'R': print_register_list(e, next_byte()); break;
    case 'x': format_indexed(next_byte()); break;
    default: break; // inherent or undefined: no operand
    }
}
