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

// What an opcode does to memory besides its operand's address: worked out
// from its mnemonic once, then looked up per instruction.
enum class Extra : std::uint8_t { none, call, cwai, rts, rti, swi, swi2, swi3 };
struct OperandUse {
    std::uint8_t read = 0, store = 0;  // bytes at the operand's address
    char source = 0;                   // a store's register
    Extra extra = Extra::none;
};

static OperandUse operand_use(const char* m, char mode)
{
    const auto is = [m](const char* name) { return std::strcmp(m, name) == 0; };
    OperandUse use;
    if (is("JSR") || is("BSR") || is("LBSR"))
        use.extra = Extra::call;
    else if (is("CWAI"))
        use.extra = Extra::cwai;
    else if (is("RTS"))
        use.extra = Extra::rts;
    else if (is("RTI"))
        use.extra = Extra::rti;
    else if (is("SWI"))
        use.extra = Extra::swi;
    else if (is("SWI2"))
        use.extra = Extra::swi2;
    else if (is("SWI3"))
        use.extra = Extra::swi3;
    if (mode != 'd' && mode != 'e' && mode != 'x')
        return use;
    if (std::strncmp(m, "LEA", 3) == 0 || is("JMP") || is("JSR"))
        return use;
    if (std::strncmp(m, "ST", 2) == 0) {
        use.store = m[2] == 'A' || m[2] == 'B' ? 1 : 2;
        use.source = m[2];
        return use;
    }
    if (is("CLR")) {
        use.store = 1;
        return use;
    }
    use.read = 1;
    for (const char* rmw : {"NEG", "COM", "LSR", "ROR", "ASR", "ASL", "ROL", "DEC", "INC"})
        if (is(rmw))
            use.store = 1;
    // Loads, arithmetic and compares: 16-bit when the register is.
    const char last = m[std::strlen(m) - 1];
    if (!use.store && !is("TST") && (last == 'D' || last == 'X' || last == 'Y' || last == 'U' || last == 'S'))
        use.read = 2;
    return use;
}

using UseTable = std::array<std::array<OperandUse, 256>, 3>;

static const UseTable& use_table()
{
    static const UseTable table = [] {
        UseTable t{};
        for (int page = 0; page < 3; ++page)
            for (int code = 0; code < 256; ++code)
                if (const OpcodeInfo& info = opcode_pages[page][code]; info.mnemonic)
                    t[page][code] = operand_use(info.mnemonic, info.mode);
        return t;
    }();
    return table;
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
    const OperandUse& use = use_table()[page][code];
    const std::uint32_t operand = (at + 1) & 0xFFFF;
    const std::uint32_t s = cpu_state.S;
    switch (info.mode) {
    case 'd': case 'e': case 'x': {
        const std::uint32_t address = info.mode == 'd'   ? (cpu_state.DP << 8 | peek(operand))
                                      : info.mode == 'e' ? peek_word(operand)
                                                         : indexed_address(operand, out);
        add(out, address, use.read, false);
        add(out, address, use.store, true, use.source);
        break;
    }
    case 'R': {
        const char* m = info.mnemonic;  // PSHS PULS PSHU PULU
        const std::uint8_t list = static_cast<std::uint8_t>(peek(operand));
        const std::uint32_t stack = m[3] == 'S' ? s : cpu_state.U;
        const int n = stacked_bytes(list);
        if (m[1] == 'S')
            add(out, stack - n, n, true);
        else
            add(out, stack, n, false);
        break;
    }
    default:
        break;
    }
    switch (use.extra) {
    case Extra::call: add(out, s - 2, 2, true); break;
    case Extra::cwai: add(out, s - 12, 12, true); break;
    case Extra::rts: add(out, s, 2, false); break;
    case Extra::rti: add(out, s, peek(s) & CC_E ? 12 : 3, false); break;
    case Extra::swi: case Extra::swi2: case Extra::swi3:
        add(out, s - 12, 12, true);
        add(out, use.extra == Extra::swi ? 0xFFFA : use.extra == Extra::swi2 ? 0xFFF4 : 0xFFF2, 2, false);
        break;
    case Extra::none: break;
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
