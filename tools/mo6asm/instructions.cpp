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

// The 6800 instructions that one 6809 instruction replaces, as the 6809's
// data sheet lists them, the 6800's accumulator-suffixed spellings, and
// INY/DEY in the same style. A fixed operand makes the alias inherent:
// whatever follows it is comment.
struct Alias6800 {
    const char* name;
    const char* mnemonic;
    const char* operand; // nullptr: the source's own operand
};
constexpr Alias6800 aliases_6800[] = {
    {"CLC", "ANDCC", "#$FE"}, {"CLI", "ANDCC", "#$EF"}, {"CLV", "ANDCC", "#$FD"},
    {"SEC", "ORCC", "#$01"},  {"SEI", "ORCC", "#$10"},  {"SEV", "ORCC", "#$02"},
    {"DES", "LEAS", "-1,S"},  {"DEX", "LEAX", "-1,X"},  {"INS", "LEAS", "1,S"},
    {"INX", "LEAX", "1,X"},   {"DEY", "LEAY", "-1,Y"},  {"INY", "LEAY", "1,Y"},
    {"PSHA", "PSHS", "A"},    {"PSHB", "PSHS", "B"},
    {"PULA", "PULS", "A"},    {"PULB", "PULS", "B"},    {"TAP", "TFR", "A,CC"},
    {"TPA", "TFR", "CC,A"},   {"TSX", "TFR", "S,X"},    {"TXS", "TFR", "X,S"},
    {"WAI", "CWAI", "#$FF"},  {"CPX", "CMPX", nullptr}, {"LDAA", "LDA", nullptr},
    {"LDAB", "LDB", nullptr}, {"STAA", "STA", nullptr}, {"STAB", "STB", nullptr},
    {"ORAA", "ORA", nullptr}, {"ORAB", "ORB", nullptr},
};

// The 6800 instructions that take two 6809 instructions, as the data sheet
// gives them: ABA is PSHS B then ADDA ,S+; TAB is TFR A,B then TSTA.
struct Sequence6800 {
    const char* name;
    std::array<std::uint8_t, 4> bytes;
    int length;
};
constexpr Sequence6800 sequences_6800[] = {
    {"ABA", {0x34, 0x04, 0xAB, 0xE0}, 4}, {"CBA", {0x34, 0x04, 0xA1, 0xE0}, 4},
    {"SBA", {0x34, 0x04, 0xA0, 0xE0}, 4}, {"TAB", {0x1F, 0x89, 0x4D}, 3},
    {"TBA", {0x1F, 0x98, 0x4D}, 3},
};

const Sequence6800* sequence_6800(const std::string& mnemonic)
{
    for (const Sequence6800& sequence : sequences_6800)
        if (mnemonic == sequence.name)
            return &sequence;
    return nullptr;
}

const Alias6800* alias_6800(const std::string& mnemonic)
{
    for (const Alias6800& alias : aliases_6800)
        if (mnemonic == alias.name)
            return &alias;
    return nullptr;
}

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

// A displacement within the 64 KB address space, as the processor adds it
// modulo 65536: a branch near $FFFF may reach $0000 onwards.
std::int64_t wrap16(std::int64_t displacement)
{
    return ((displacement & 0xFFFF) ^ 0x8000) - 0x8000;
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

std::uint8_t byte_in(Pass& pass, std::string_view text, const char* what)
{
    return byte_of(pass, evaluate(text, expression_context(pass)), what);
}

std::int64_t word_in(Pass& pass, std::string_view text, const char* what)
{
    const Value v = evaluate(text, expression_context(pass));
    if (!check_known(pass, v))
        return 0;
    if (!fits_word(v.number))
        report(pass, "value " + hex(v.number) + " too large for " + what);
    return v.number & 0xFFFF;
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

std::uint8_t register_pair(Pass& pass, std::string_view operand)
{
    const auto parts = split_operands(operand);
    if (parts.size() != 2)
        throw AsmError{"expected two registers"};
    const auto first = register_code(parts[0]), second = register_code(parts[1]);
    if (!first || !second)
        throw AsmError{"unknown register '" + excerpt(first ? parts[1] : parts[0]) + "'"};
    // Legal bytes, but the 6809 moves such pairs in ways programs rarely mean.
    if ((*first & 8) != (*second & 8))
        warn(pass, "registers " + upper(parts[0]) + " and " + upper(parts[1]) + " differ in size");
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
            throw AsmError{"unknown register '" + excerpt(part) + "'"};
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

// The register side of an indexed operand: ",X", ",Y+", ",--S", ",PCR"...
struct IndexRegister {
    int bits = 0;      // the register field of the post-byte
    bool pc = false;   // n,PC: n is the offset itself
    bool pcr = false;  // n,PCR: n is an address, the offset is computed
    int step = 0;      // +1 ,R+  +2 ,R++  -1 ,-R  -2 ,--R
};

IndexRegister index_register(std::string_view text)
{
    std::string name = upper(text);
    IndexRegister r;
    if (name.starts_with("--"))
        r.step = -2;
    else if (name.starts_with("-"))
        r.step = -1;
    name.erase(0, static_cast<std::size_t>(-r.step));
    if (!r.step && name.ends_with("++"))
        r.step = 2;
    else if (!r.step && name.ends_with("+"))
        r.step = 1;
    name.erase(name.size() - static_cast<std::size_t>(r.step > 0 ? r.step : 0));
    static constexpr std::pair<const char*, int> names[] = {{"X", 0x00}, {"Y", 0x20}, {"U", 0x40}, {"S", 0x60}};
    for (const auto& [n, bits] : names)
        if (name == n) {
            r.bits = bits;
            return r;
        }
    r.pc = name == "PC";
    r.pcr = name == "PCR";
    if (!(r.pc || r.pcr) || r.step)
        throw AsmError{"bad index register '" + excerpt(text) + "'"};
    return r;
}

// Appends the post-byte and the offset bytes of an indexed operand to `e`.
// `at_least` is the instruction length an earlier pass chose.
void encode_indexed(Pass& pass, Encoding& e, std::string_view operand, int at_least)
{
    std::string_view text = trim(operand);
    const bool indirect = !text.empty() && text[0] == '[';
    if (indirect) {
        if (text.back() != ']')
            throw AsmError{"missing ]"};
        text = trim(text.substr(1, text.size() - 2));
    }
    const int ind = indirect ? 0x10 : 0x00;
    const auto parts = split_operands(text);
    auto post = [&](int bits) { e.put(static_cast<std::uint8_t>(bits)); };

    if (parts.size() == 1 && indirect) { // [n]
        std::string_view address = parts[0];
        const int force = forced_size(address);
        if (force == 5 || force == 8)
            throw AsmError{"extended indirect takes a 16-bit address"};
        post(0x9F);
        e.put_word(static_cast<std::uint32_t>(word_in(pass, address, "an address")) & 0xFFFF);
        return;
    }
    if (parts.size() != 2)
        throw AsmError{"bad indexed operand"};

    std::string_view left = parts[0];
    IndexRegister r = index_register(parts[1]);
    if (r.pc && pass.rules.pc_relative) {
        r.pc = false;
        r.pcr = true;
    }
    if (r.step) {
        // A zero offset may be written out ("0,X+").
        if (!left.empty()) {
            const Value v = evaluate(left, expression_context(pass));
            if (check_known(pass, v) && v.number != 0)
                throw AsmError{"no offset with auto increment or decrement"};
        }
        if (indirect && (r.step == 1 || r.step == -1))
            throw AsmError{"indirect auto increment or decrement must be by 2"};
        static constexpr int form[] = {0x03, 0x02, 0, 0x00, 0x01}; // by step + 2
        post(0x80 | r.bits | ind | form[r.step + 2]);
        return;
    }
    const std::string accumulator = upper(left);
    if (!r.pc && !r.pcr) {
        if (left.empty())
            return post(0x84 | r.bits | ind);
        if (accumulator == "A")
            return post(0x86 | r.bits | ind);
        if (accumulator == "B")
            return post(0x85 | r.bits | ind);
        if (accumulator == "D")
            return post(0x8B | r.bits | ind);
    }

    const int force = forced_size(left);
    if (force == 5 && (indirect || r.pc || r.pcr))
        throw AsmError{"no 5-bit offset in this form"};
    const Value v = trim(left).empty() ? number_value(0) : evaluate(left, expression_context(pass));
    const bool known = check_known(pass, v);
    const int base = e.length + 1; // opcode bytes and post-byte
    // An encoding with `extra` offset bytes may be used if no earlier pass
    // made this instruction longer.
    auto allowed = [&](int extra) { return base + extra >= at_least; };
    auto too_large = [&](std::int64_t n, const char* bits) {
        report(pass, "offset " + std::to_string(n) + " too large for " + bits);
    };

    if (r.pc || r.pcr) {
        const std::int64_t offset8 = r.pcr ? wrap16(v.number - (pass.pc + base + 1)) : v.number;
        const std::int64_t offset16 = r.pcr ? wrap16(v.number - (pass.pc + base + 2)) : v.number;
        const int size = force ? force : known && fits(offset8, -128, 127) && allowed(1) ? 8 : 16;
        if (size == 8) {
            if (known && !fits(offset8, -128, 127))
                too_large(offset8, "8 bits");
            post(0x8C | ind);
            e.put(static_cast<std::uint8_t>(offset8));
        } else {
            if (known && r.pc && !fits_word(offset16))
                too_large(offset16, "16 bits");
            post(0x8D | ind);
            e.put_word(static_cast<std::uint32_t>(offset16) & 0xFFFF);
        }
        return;
    }

    const std::int64_t n = v.number;
    // A written offset is kept, even 0, unless the dialect drops a zero one.
    const ZeroOffset zero = pass.rules.zero_offset;
    const bool drop_zero = zero == ZeroOffset::shortened || (zero == ZeroOffset::literal && trim(left) != "0");
    int size = force;
    if (!size) {
        if (!known)
            size = 16;
        else if (n == 0 && drop_zero && allowed(0))
            return post(0x84 | r.bits | ind); // as short as a 5-bit offset, a cycle faster
        else if (!indirect && fits(n, -16, 15) && allowed(0))
            size = 5;
        else if (fits(n, -128, 127) && allowed(1))
            size = 8;
        else
            size = 16;
    }
    if (size == 5) {
        if (!fits(n, -16, 15))
            too_large(n, "5 bits");
        post(r.bits | (n & 0x1F));
    } else if (size == 8) {
        if (!fits(n, -128, 127))
            too_large(n, "8 bits");
        post(0x88 | r.bits | ind);
        e.put(static_cast<std::uint8_t>(n));
    } else {
        if (!fits_word(n))
            too_large(n, "16 bits");
        post(0x89 | r.bits | ind);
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
    return mnemonic_forms().contains(mnemonic) || alias_6800(mnemonic) || sequence_6800(mnemonic);
}

namespace {

Encoding encode_branch(Pass& pass, const Forms& forms, std::string_view operand)
{
    const bool long_branch = !forms['o'];
    Encoding e = opcode_bytes(long_branch ? *forms['O'] : *forms['o']);
    const Value target = evaluate(operand, expression_context(pass));
    const bool known = check_known(pass, target);
    if (known && !fits_word(target.number))
        report(pass, "branch target " + hex(target.number) + " out of range");
    const std::int64_t offset = wrap16(target.number - (pass.pc + e.length + (long_branch ? 2 : 1)));
    if (long_branch) {
        e.put_word(static_cast<std::uint32_t>(offset) & 0xFFFF);
    } else {
        if (known && !fits(offset, -128, 127))
            report(pass, "branch out of range (offset " + std::to_string(offset) + ")");
        e.put(static_cast<std::uint8_t>(offset));
    }
    return e;
}

Encoding encode_immediate(Pass& pass, const Forms& forms, const std::string& mnemonic, std::string_view value)
{
    Encoding e;
    if (forms['i']) {
        e = opcode_bytes(*forms['i']);
        e.put(byte_in(pass, value, "8 bits"));
    } else if (forms['I']) {
        e = opcode_bytes(*forms['I']);
        e.put_word(static_cast<std::uint32_t>(word_in(pass, value, "16 bits")) & 0xFFFF);
    } else {
        throw AsmError{"no immediate mode for " + mnemonic};
    }
    return e;
}

// Direct or extended: direct when forced with <, or when the address lies in
// the page SETDP promised and no earlier pass needed the extended form.
Encoding encode_address(Pass& pass, const Forms& forms, const std::string& mnemonic, std::string_view operand,
                        int at_least)
{
    const int force = forced_size(operand);
    if (force == 5)
        throw AsmError{"bad expression at '<<'"};
    const Value v = evaluate(operand, expression_context(pass));
    const bool known = check_known(pass, v);
    if (known && !fits_word(v.number))
        report(pass, "address " + hex(v.number) + " out of range");
    const std::int64_t a = v.number & 0xFFFF;
    bool direct = false;
    if (force == 8) {
        direct = true;
        if (known && a > 0xFF && (pass.dp < 0 || a >> 8 != pass.dp))
            warn(pass, "address " + hex(a) + " is outside the direct page: assembled as <" + hex(a & 0xFF));
    } else if (force == 0 && forms['d']) {
        const int direct_length = opcode_bytes(*forms['d']).length + 1;
        direct = known && pass.dp >= 0 && a >> 8 == pass.dp && at_least <= direct_length;
    }
    Encoding e;
    if (direct) {
        if (!forms['d'])
            throw AsmError{"no direct mode for " + mnemonic};
        e = opcode_bytes(*forms['d']);
        e.put(static_cast<std::uint8_t>(a));
    } else {
        if (!forms['e'])
            throw AsmError{"no extended mode for " + mnemonic};
        e = opcode_bytes(*forms['e']);
        e.put_word(static_cast<std::uint32_t>(a) & 0xFFFF);
    }
    return e;
}

} // namespace

namespace {

// The encoding of one instruction; `longest` is the length an earlier pass
// gave it.
Encoding encode(Pass& pass, const std::string& mnemonic, const std::string& name, const Forms& forms,
                std::string_view operand, int longest)
{
    const bool memory_modes = forms['x'] || forms['d'] || forms['e'];
    Encoding e;
    if (forms['-']) {
        e = opcode_bytes(*forms['-']); // anything after an inherent mnemonic is comment
    } else if (forms['r']) {
        e = opcode_bytes(*forms['r']);
        e.put(register_pair(pass, operand));
    } else if (forms['R']) {
        e = opcode_bytes(*forms['R']);
        e.put(register_list(pass, operand, name.back() == 'S'));
    } else if (forms['o'] || forms['O']) {
        e = encode_branch(pass, forms, operand);
    } else if (!operand.empty() && operand[0] == '#') {
        e = encode_immediate(pass, forms, mnemonic, operand.substr(1));
    } else if (!memory_modes) {
        throw AsmError{mnemonic + " needs an immediate operand (#)"};
    } else if (operand.empty() && pass.rules.bare_memory && forms['d']) {
        warn(pass, mnemonic + " without operand: assembled as " + mnemonic + " <$00");
        e = opcode_bytes(*forms['d']);
        e.put(0x00);
    } else if (operand.empty()) {
        throw AsmError{"missing operand"};
    } else if (indexed_syntax(operand)) {
        if (!forms['x'])
            throw AsmError{"no indexed mode for " + mnemonic};
        e = opcode_bytes(*forms['x']);
        encode_indexed(pass, e, operand, longest);
    } else if (!forms['e'] && !forms['d']) {
        throw AsmError{mnemonic + " needs an indexed operand"};
    } else {
        e = encode_address(pass, forms, mnemonic, operand, longest);
    }
    return e;
}

// The forms of `mnemonic`, with the operand a 6800 alias fixes; nullptr
// when it is no instruction.
const std::pair<const std::string, Forms>* instruction_forms(const std::string& mnemonic, std::string_view& operand)
{
    const auto& table = mnemonic_forms();
    auto found = table.find(mnemonic);
    if (found == table.end()) {
        const Alias6800* alias = alias_6800(mnemonic);
        if (!alias)
            return nullptr;
        found = table.find(alias->mnemonic);
        if (found == table.end())
            return nullptr;
        if (alias->operand)
            operand = alias->operand;
    }
    return &*found;
}

} // namespace

bool assemble_instruction(Pass& pass, const std::string& mnemonic, std::string_view operand)
{
    if (const Sequence6800* sequence = sequence_6800(mnemonic)) {
        for (int k = 0; k < sequence->length; ++k)
            emit(pass, sequence->bytes[static_cast<std::size_t>(k)]);
        return true;
    }
    const auto* found = instruction_forms(mnemonic, operand);
    if (!found)
        return false;
    if (pass.lengths->size() <= pass.statement)
        pass.lengths->resize(pass.statement + 1, 0);
    int& longest = (*pass.lengths)[pass.statement++];
    const Encoding e = encode(pass, mnemonic, found->first, found->second, trim(operand), pass.shrink ? 0 : longest);
    // Never shorter than an earlier pass made it, so labels keep their
    // values, unless the dialect takes the shortest form for a few passes.
    if (pass.shrink ? e.length != longest : e.length > longest) {
        pass.grew = true;
        longest = e.length;
    }
    for (int k = 0; k < e.length; ++k)
        emit(pass, e.bytes[static_cast<std::size_t>(k)]);
    return true;
}

bool try_instruction(Pass& pass, const std::string& mnemonic, std::string_view operand,
                     std::vector<std::uint8_t>& bytes)
{
    const auto* found = instruction_forms(mnemonic, operand);
    if (!found)
        return false;
    const int longest = pass.shrink || pass.statement >= pass.lengths->size() ? 0 : (*pass.lengths)[pass.statement];
    const std::size_t errors = pass.out.errors.size(), warnings = pass.out.warnings.size();
    const std::size_t more_errors = pass.out.more_errors, more_warnings = pass.out.more_warnings;
    const std::string note = pass.order_note;
    bool ok = true;
    Encoding e;
    try {
        e = encode(pass, mnemonic, found->first, found->second, trim(operand), longest);
    } catch (const AsmError&) {
        ok = false;
    }
    ok = ok && pass.out.errors.size() == errors && pass.out.more_errors == more_errors;
    pass.out.errors.resize(errors);
    pass.out.warnings.resize(warnings);
    pass.out.more_errors = more_errors;
    pass.out.more_warnings = more_warnings;
    pass.order_note = note;
    bytes.assign(e.bytes.begin(), e.bytes.begin() + e.length);
    return ok;
}
