// The 6809 instruction encoder of mo6asm: picks the opcode of a mnemonic for
// the addressing mode its operand asks for, then the shortest encoding of
// that operand, never shorter than an earlier pass chose.
#include <array>
#include <optional>
#include <unordered_map>

#include "cpu/opcodes.h"
#include "pass.h"

namespace {

// The forms of one mnemonic, by mode letter.
struct Forms {
    std::array<std::optional<OpcodeForm>, 128> by_mode;
    const std::optional<OpcodeForm>& operator[](char mode) const { return by_mode[mode & 0x7F]; }
};

// Names the 6809 literature uses besides those of the opcode table.
constexpr std::pair<const char*, const char*> aliases[] = {
    {"BHS", "BCC"}, {"BLO", "BCS"}, {"LBHS", "LBCC"}, {"LBLO", "LBCS"},
    {"LSL", "ASL"}, {"LSLA", "ASLA"}, {"LSLB", "ASLB"},
};

const std::unordered_map<std::string, Forms>& mnemonic_forms()
{
    static const std::unordered_map<std::string, Forms> table = [] {
        std::unordered_map<std::string, Forms> t;
        for (int page = 0; page < 3; ++page)
            for (int code = 0; code < 256; ++code) {
                const OpcodeInfo& info = opcode_pages[page][code];
                if (info.mnemonic)
                    t[info.mnemonic].by_mode[info.mode & 0x7F] =
                        OpcodeForm{page, static_cast<std::uint8_t>(code), info.mode};
            }
        for (const auto& [alias, name] : aliases)
            t[alias] = t.at(name);
        return t;
    }();
    return table;
}

struct Encoding {
    std::array<std::uint8_t, 6> bytes{};
    int length = 0;
    void put(std::uint8_t b) { bytes[length++] = b; }
    void put_word(std::uint32_t w)
    {
        put(static_cast<std::uint8_t>(w >> 8));
        put(static_cast<std::uint8_t>(w));
    }
};

Encoding opcode_bytes(const OpcodeForm& form)
{
    Encoding e;
    if (form.page)
        e.put(opcode_prefix[form.page]);
    e.put(form.code);
    return e;
}

bool fits(std::int64_t v, std::int64_t low, std::int64_t high)
{
    return v >= low && v <= high;
}

std::int64_t value_in(Pass& pass, std::string_view text, std::int64_t low, std::int64_t high,
                      const char* what)
{
    const Value v = evaluate(text, expression_context(pass));
    if (!check_known(pass, v))
        return 0;
    if (!fits(v.number, low, high))
        report(pass, "value " + hex(v.number) + " too large for " + what);
    return v.number;
}

// TFR/EXG register codes.
std::optional<int> register_code(std::string_view name)
{
    static const std::pair<const char*, int> codes[] = {
        {"D", 0}, {"X", 1}, {"Y", 2}, {"U", 3}, {"S", 4}, {"PC", 5}, {"A", 8},
        {"B", 9}, {"CC", 10}, {"CCR", 10}, {"DP", 11}, {"DPR", 11},
    };
    const std::string n = upper(name);
    for (const auto& [text, code] : codes)
        if (n == text)
            return code;
    return std::nullopt;
}

std::uint8_t register_pair(std::string_view operand)
{
    const auto parts = split_operands(operand);
    if (parts.size() != 2)
        throw AsmError{"expected two registers"};
    const auto first = register_code(parts[0]), second = register_code(parts[1]);
    if (!first || !second)
        throw AsmError{"unknown register '" + std::string(first ? parts[1] : parts[0]) + "'"};
    return static_cast<std::uint8_t>(*first << 4 | *second);
}

// PSHS/PULS name U for bit 6, PSHU/PULU name S.
std::uint8_t register_list(Pass& pass, std::string_view operand, bool s_stack)
{
    if (!operand.empty() && operand[0] == '#')
        return static_cast<std::uint8_t>(value_in(pass, operand.substr(1), 0, 255, "a register mask"));
    if (operand.empty())
        throw AsmError{"missing register list"};
    std::uint8_t mask = 0;
    for (std::string_view part : split_operands(operand)) {
        const std::string n = upper(part);
        int bits = 0;
        if (n == "CC" || n == "CCR") bits = 0x01;
        else if (n == "A") bits = 0x02;
        else if (n == "B") bits = 0x04;
        else if (n == "D") bits = 0x06;
        else if (n == "DP" || n == "DPR") bits = 0x08;
        else if (n == "X") bits = 0x10;
        else if (n == "Y") bits = 0x20;
        else if (n == (s_stack ? "U" : "S")) bits = 0x40;
        else if (n == "PC") bits = 0x80;
        else if (n == (s_stack ? "S" : "U"))
            throw AsmError{"cannot stack " + n + " on itself"};
        else
            throw AsmError{"unknown register '" + std::string(part) + "'"};
        if (mask & bits)
            throw AsmError{"register " + n + " listed twice"};
        mask = static_cast<std::uint8_t>(mask | bits);
    }
    return mask;
}

int forced_size(std::string_view& text)
{
    if (text.substr(0, 2) == "<<") {
        text.remove_prefix(2);
        return 5;
    }
    if (!text.empty() && text[0] == '<') {
        text.remove_prefix(1);
        return 8;
    }
    if (!text.empty() && text[0] == '>') {
        text.remove_prefix(1);
        return 16;
    }
    return 0;
}

// Indexed operand: post-byte and offset bytes appended to `e`.
void encode_indexed(Pass& pass, Encoding& e, std::string_view operand, int at_least)
{
    std::string_view text = trim(operand);
    const bool indirect = !text.empty() && text[0] == '[';
    if (indirect) {
        if (text.back() != ']')
            throw AsmError{"missing ]"};
        text = trim(text.substr(1, text.size() - 2));
    }
    const std::uint8_t ind = indirect ? 0x10 : 0x00;
    const auto parts = split_operands(text);

    if (parts.size() == 1) { // [n]
        if (!indirect)
            throw AsmError{"bad indexed operand"};
        std::string_view address = parts[0];
        const int force = forced_size(address);
        if (force == 5 || force == 8)
            throw AsmError{"extended indirect takes a 16-bit address"};
        e.put(0x9F);
        e.put_word(static_cast<std::uint32_t>(value_in(pass, address, -32768, 65535, "an address")));
        return;
    }
    if (parts.size() != 2)
        throw AsmError{"bad indexed operand"};

    std::string_view left = parts[0];
    std::string reg = upper(parts[1]);
    int step = 0; // +1 ,R+  +2 ,R++  -1 ,-R  -2 ,--R
    if (reg.starts_with("--")) step = -2, reg.erase(0, 2);
    else if (reg.starts_with("-")) step = -1, reg.erase(0, 1);
    if (reg.ends_with("++")) step = step ? 99 : 2, reg.erase(reg.size() - 2);
    else if (reg.ends_with("+")) step = step ? 99 : 1, reg.erase(reg.size() - 1);
    if (step == 99)
        throw AsmError{"bad index register '" + std::string(parts[1]) + "'"};

    const bool pc_literal = reg == "PC", pc_relative = reg == "PCR";
    int r = 0;
    if (reg == "X") r = 0x00;
    else if (reg == "Y") r = 0x20;
    else if (reg == "U") r = 0x40;
    else if (reg == "S") r = 0x60;
    else if (!pc_literal && !pc_relative)
        throw AsmError{"bad index register '" + std::string(parts[1]) + "'"};

    if (step) {
        if (!left.empty() || pc_literal || pc_relative)
            throw AsmError{"bad auto increment or decrement"};
        if (indirect && (step == 1 || step == -1))
            throw AsmError{"indirect auto increment or decrement must be by 2"};
        static constexpr int form[] = {0x03, 0x02, 0, 0x00, 0x01}; // by step + 2
        e.put(static_cast<std::uint8_t>(0x80 | r | ind | form[step + 2]));
        return;
    }
    const std::string acc = upper(left);
    if (!pc_literal && !pc_relative && (acc == "A" || acc == "B" || acc == "D")) {
        e.put(static_cast<std::uint8_t>(0x80 | r | ind | (acc == "A" ? 0x06 : acc == "B" ? 0x05 : 0x0B)));
        return;
    }

    const int force = forced_size(left);
    if (force == 5 && (indirect || pc_literal || pc_relative))
        throw AsmError{"no 5-bit offset in this form"};
    Value v = number_value(0);
    if (!trim(left).empty())
        v = evaluate(left, expression_context(pass));
    else if (force)
        throw AsmError{"missing offset"};
    const bool known = check_known(pass, v);
    const std::int64_t n = v.number;
    const int base = e.length + 1; // opcode bytes and post-byte
    // An encoding with `extra` offset bytes may be used if no earlier pass
    // made this instruction longer.
    auto allowed = [&](int extra) { return base + extra >= at_least; };

    if (pc_literal || pc_relative) {
        int size = force;
        std::int64_t offset8 = pc_relative ? n - (pass.pc + base + 1) : n;
        std::int64_t offset16 = pc_relative ? n - (pass.pc + base + 2) : n;
        if (!size)
            size = known && fits(offset8, -128, 127) && allowed(1) ? 8 : 16;
        if (size == 8) {
            if (known && !fits(offset8, -128, 127))
                throw AsmError{"offset " + std::to_string(offset8) + " too large for 8 bits"};
            e.put(static_cast<std::uint8_t>(0x8C | ind));
            e.put(static_cast<std::uint8_t>(offset8));
        } else {
            if (known && !pc_relative && !fits(offset16, -32768, 65535))
                throw AsmError{"offset " + hex(offset16) + " too large for 16 bits"};
            e.put(static_cast<std::uint8_t>(0x8D | ind));
            e.put_word(static_cast<std::uint32_t>(offset16) & 0xFFFF);
        }
        return;
    }

    int size = force;
    if (!size) {
        if (!known)
            size = 16;
        else if (n == 0 && allowed(0))
            size = -1; // ",R": as short as a 5-bit offset and a cycle faster
        else if (!indirect && fits(n, -16, 15) && allowed(0))
            size = 5;
        else if (fits(n, -128, 127) && allowed(1))
            size = 8;
        else
            size = 16;
    }
    if (trim(left).empty() || size == -1) {
        e.put(static_cast<std::uint8_t>(0x84 | r | ind));
        return;
    }
    if (size == 5) {
        if (!fits(n, -16, 15))
            throw AsmError{"offset " + std::to_string(n) + " too large for 5 bits"};
        e.put(static_cast<std::uint8_t>(r | (n & 0x1F)));
    } else if (size == 8) {
        if (!fits(n, -128, 127))
            throw AsmError{"offset " + std::to_string(n) + " too large for 8 bits"};
        e.put(static_cast<std::uint8_t>(0x88 | r | ind));
        e.put(static_cast<std::uint8_t>(n));
    } else {
        if (!fits(n, -32768, 65535))
            throw AsmError{"offset " + hex(n) + " too large for 16 bits"};
        e.put(static_cast<std::uint8_t>(0x89 | r | ind));
        e.put_word(static_cast<std::uint32_t>(n) & 0xFFFF);
    }
}

bool indexed_syntax(std::string_view operand)
{
    return (!operand.empty() && operand[0] == '[') || split_operands(operand).size() > 1;
}

} // namespace

bool is_mnemonic(const std::string& mnemonic)
{
    return mnemonic_forms().contains(mnemonic);
}

bool assemble_instruction(Pass& pass, const std::string& mnemonic, std::string_view operand)
{
    const auto& table = mnemonic_forms();
    const auto found = table.find(mnemonic);
    if (found == table.end())
        return false;
    const Forms& forms = found->second;
    int& longest = (*pass.lengths).size() > pass.statement
                       ? (*pass.lengths)[pass.statement]
                       : (pass.lengths->push_back(0), pass.lengths->back());
    ++pass.statement;
    const int at_least = longest;
    operand = trim(operand);
    Encoding e;

    if (forms['-']) {
        e = opcode_bytes(*forms['-']); // anything after an inherent mnemonic is comment
    } else if (forms['r']) {
        e = opcode_bytes(*forms['r']);
        e.put(register_pair(operand));
    } else if (forms['R']) {
        e = opcode_bytes(*forms['R']);
        e.put(register_list(pass, operand, mnemonic.back() == 'S'));
    } else if (forms['o'] || forms['O']) {
        const bool long_branch = !forms['o'];
        e = opcode_bytes(long_branch ? *forms['O'] : *forms['o']);
        const Value target = evaluate(operand, expression_context(pass));
        const bool known = check_known(pass, target);
        if (known && !fits(target.number, -32768, 65535))
            throw AsmError{"branch target " + hex(target.number) + " out of range"};
        const std::int64_t offset = target.number - (pass.pc + e.length + (long_branch ? 2 : 1));
        if (long_branch) {
            e.put_word(static_cast<std::uint32_t>(offset) & 0xFFFF);
        } else {
            if (known && !fits(offset, -128, 127))
                report(pass, "branch out of range (offset " + std::to_string(offset) + ")");
            e.put(static_cast<std::uint8_t>(offset));
        }
    } else if (!operand.empty() && operand[0] == '#') {
        if (forms['i']) {
            e = opcode_bytes(*forms['i']);
            e.put(static_cast<std::uint8_t>(value_in(pass, operand.substr(1), -128, 255, "8 bits")));
        } else if (forms['I']) {
            e = opcode_bytes(*forms['I']);
            e.put_word(static_cast<std::uint32_t>(value_in(pass, operand.substr(1), -32768, 65535, "16 bits")) & 0xFFFF);
        } else {
            throw AsmError{"no immediate mode for " + mnemonic};
        }
    } else if (!forms['x'] && !forms['d'] && !forms['e']) {
        throw AsmError{mnemonic + " needs an immediate operand (#)"};
    } else if (operand.empty()) {
        throw AsmError{"missing operand"};
    } else if (indexed_syntax(operand)) {
        if (!forms['x'])
            throw AsmError{"no indexed mode for " + mnemonic};
        e = opcode_bytes(*forms['x']);
        encode_indexed(pass, e, operand, at_least);
    } else if (!forms['e'] && !forms['d']) {
        throw AsmError{mnemonic + " needs an indexed operand"};
    } else {
        std::string_view address = operand;
        const int force = forced_size(address);
        if (force == 5)
            throw AsmError{"bad expression at '<<'"};
        const Value v = evaluate(address, expression_context(pass));
        const bool known = check_known(pass, v);
        if (known && !fits(v.number, 0, 65535))
            throw AsmError{"address " + hex(v.number) + " out of range"};
        const std::int64_t a = v.number;
        const int direct_length = forms['d'] ? opcode_bytes(*forms['d']).length + 1 : 0;
        bool direct = false;
        if (force == 8) {
            direct = true;
            if (known && a > 0xFF && (pass.dp < 0 || a >> 8 != pass.dp))
                throw AsmError{"address " + hex(a) + " is outside the direct page"};
        } else if (force == 0) {
            direct = forms['d'] && known && pass.dp >= 0 && a >> 8 == pass.dp && at_least <= direct_length;
        }
        if (direct) {
            if (!forms['d'])
                throw AsmError{"no direct mode for " + mnemonic};
            e = opcode_bytes(*forms['d']);
            e.put(static_cast<std::uint8_t>(a));
        } else {
            e = opcode_bytes(*forms['e']);
            e.put_word(static_cast<std::uint32_t>(a) & 0xFFFF);
        }
    }

    if (e.length > longest) {
        pass.grew = true;
        longest = e.length;
    }
    for (int k = 0; k < e.length; ++k)
        emit(pass, e.bytes[k]);
    return true;
}
