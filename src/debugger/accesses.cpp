#include "debugger/accesses.h"

#include <cstring>

#include "cpu/cpu_state.h"
#include "cpu/opcodes.h"
#include "memory/pages.h"

static std::uint32_t peek(std::uint32_t address) { return cell_at(address & 0xFFFF) & 0xFF; }
static std::uint32_t peek_word(std::uint32_t address) { return peek(address) << 8 | peek(address + 1); }

static void add(InstructionAccesses& out, std::uint32_t address, int length, bool store, char source = 0)
{
    if (length > 0 && out.count < static_cast<int>(out.list.size()))
        out.list[out.count++] = {static_cast<std::uint16_t>(address & 0xFFFF), static_cast<std::uint8_t>(length), store,
                                 source};
}

static std::uint32_t index_register(std::uint8_t post)
{
    switch (post >> 5 & 3) {
    case 0: return cpu_state.X;
    case 1: return cpu_state.Y;
    case 2: return cpu_state.U;
    default: return cpu_state.S;
    }
}

static std::uint32_t signed8(std::uint32_t v) { return static_cast<std::uint32_t>(static_cast<std::int8_t>(v)); }
static std::uint32_t signed16(std::uint32_t v) { return static_cast<std::uint32_t>(static_cast<std::int16_t>(v)); }

// The indexed form at `at` (its post-byte): the operand's address, with the
// pointer read of an indirect form added to `out`.
static std::uint32_t indexed_address(std::uint32_t at, InstructionAccesses& out)
{
    const std::uint8_t post = static_cast<std::uint8_t>(peek(at));
    const std::uint32_t r = index_register(post);
    if (!(post & 0x80))
        return (r + ((post & 0x0F) - (post & 0x10))) & 0xFFFF;
    std::uint32_t address;
    switch (post & 0x0F) {
    case 0x0: case 0x1: case 0x4: address = r; break;
    case 0x2: address = r - 1; break;
    case 0x3: address = r - 2; break;
    case 0x5: address = r + signed8(cpu_state.B); break;
    case 0x6: address = r + signed8(cpu_state.A); break;
    case 0x8: address = r + signed8(peek(at + 1)); break;
    case 0x9: address = r + peek_word(at + 1); break;
    case 0xB: address = r + (cpu_state.A << 8 | cpu_state.B); break;
    case 0xC: address = at + 2 + signed8(peek(at + 1)); break;
    case 0xD: address = at + 3 + signed16(peek_word(at + 1)); break;
    case 0xF: address = peek_word(at + 1); break;
    default: address = r; break;
    }
    address &= 0xFFFF;
    if (post & 0x10) {
        add(out, address, 2, false);
        address = peek_word(address);
    }
    return address;
}

// How a memory-mode instruction uses its operand.
struct OperandUse {
    int read, store;  // bytes
};

static OperandUse operand_use(const char* m)
{
    const auto is = [m](const char* name) { return std::strcmp(m, name) == 0; };
    const auto starts = [m](const char* prefix) { return std::strncmp(m, prefix, std::strlen(prefix)) == 0; };
    if (starts("LEA") || is("JMP") || is("JSR"))
        return {0, 0};
    if (starts("ST"))
        return {0, m[2] == 'A' || m[2] == 'B' ? 1 : 2};
    if (is("CLR"))
        return {0, 1};
    if (is("TST"))
        return {1, 0};
    for (const char* rmw : {"NEG", "COM", "LSR", "ROR", "ASR", "ASL", "ROL", "DEC", "INC"})
        if (is(rmw))
            return {1, 1};
    // Loads, arithmetic and compares: 16-bit when the register is.
    const char last = m[std::strlen(m) - 1];
    const bool wide = last == 'D' || last == 'X' || last == 'Y' || last == 'U' || last == 'S';
    return {wide ? 2 : 1, 0};
}

static int stacked_bytes(std::uint8_t list)
{
    int n = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (list >> bit & 1)
            n += bit >= 4 ? 2 : 1;
    return n;
}

InstructionAccesses instruction_accesses()
{
    InstructionAccesses out;
    std::uint32_t at = cpu_state.PC;
    std::uint8_t code = static_cast<std::uint8_t>(peek(at));
    int page = 0;
    if (code == 0x10 || code == 0x11) {
        page = code == 0x10 ? 1 : 2;
        code = static_cast<std::uint8_t>(peek(++at));
    }
    const OpcodeInfo& info = opcode_pages[page][code];
    if (!info.mnemonic)
        return out;
    const char* m = info.mnemonic;
    const std::uint32_t operand = (at + 1) & 0xFFFF;
    const std::uint32_t s = cpu_state.S;
    switch (info.mode) {
    case 'd': case 'e': case 'x': {
        const std::uint32_t address = info.mode == 'd'   ? (cpu_state.DP << 8 | peek(operand))
                                      : info.mode == 'e' ? peek_word(operand)
                                                         : indexed_address(operand, out);
        const OperandUse use = operand_use(m);
        add(out, address, use.read, false);
        add(out, address, use.store, true, std::strncmp(m, "ST", 2) == 0 ? m[2] : 0);
        if (std::strcmp(m, "JSR") == 0)
            add(out, s - 2, 2, true);
        break;
    }
    case 'R': {
        const std::uint8_t list = static_cast<std::uint8_t>(peek(operand));
        const std::uint32_t stack = m[3] == 'S' ? s : cpu_state.U;
        const int n = stacked_bytes(list);
        if (m[1] == 'S')
            add(out, stack - n, n, true);
        else
            add(out, stack, n, false);
        break;
    }
    case 'o': case 'O':
        if (std::strcmp(m, "BSR") == 0 || std::strcmp(m, "LBSR") == 0)
            add(out, s - 2, 2, true);
        break;
    case 'i':
        if (std::strcmp(m, "CWAI") == 0)
            add(out, s - 12, 12, true);
        break;
    default:
        if (std::strcmp(m, "RTS") == 0) {
            add(out, s, 2, false);
        } else if (std::strcmp(m, "RTI") == 0) {
            add(out, s, peek(s) & CC_E ? 12 : 3, false);
        } else if (std::strncmp(m, "SWI", 3) == 0) {
            add(out, s - 12, 12, true);
            add(out, m[3] == '2' ? 0xFFF4 : m[3] == '3' ? 0xFFF2 : 0xFFFA, 2, false);
        }
        break;
    }
    return out;
}

std::uint8_t stored_byte(const MemoryAccess& access, std::uint16_t address)
{
    const CpuState& c = cpu_state;
    std::uint32_t value;
    switch (access.source) {
    case 'A': return static_cast<std::uint8_t>(c.A);
    case 'B': return static_cast<std::uint8_t>(c.B);
    case 'D': value = c.A << 8 | c.B; break;
    case 'X': value = c.X; break;
    case 'Y': value = c.Y; break;
    case 'U': value = c.U; break;
    case 'S': value = c.S; break;
    default: return static_cast<std::uint8_t>(peek(address));
    }
    return static_cast<std::uint8_t>(address == access.address ? value >> 8 : value);
}
