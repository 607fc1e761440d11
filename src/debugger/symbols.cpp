#include "debugger/symbols.h"

#include <cctype>
#include <cstdio>

SymbolTable symbols;

static bool name_char(char c, bool first)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@' ||
           (!first && (std::isdigit(static_cast<unsigned char>(c)) || c == '$'));
}

static bool hex_digits(const std::string& text, std::uint32_t& value)
{
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        value = value << 4 | static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10));
    }
    return true;
}

bool parse_symbols(const std::string& text, const std::string& name, std::vector<Symbol>& out, std::string& error)
{
    out.clear();
    int line_number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line[p] == ';' || line[p] == '#')
            continue;
        const auto fail = [&](const char* what) {
            error = name + ":" + std::to_string(line_number) + ": " + what;
            return false;
        };
        const std::size_t address_end = line.find_first_of(" \t", p);
        std::uint32_t address;
        if (address_end == std::string::npos || address_end - p != 4 || !hex_digits(line.substr(p, 4), address))
            return fail("expected four hex digits and a name");
        p = line.find_first_not_of(" \t", address_end);
        std::size_t name_end = p == std::string::npos ? p : line.find_first_of(" \t", p);
        if (name_end == std::string::npos)
            name_end = line.size();
        if (p == std::string::npos)
            return fail("expected a name after the address");
        const std::string symbol = line.substr(p, name_end - p);
        for (std::size_t k = 0; k < symbol.size(); ++k)
            if (!name_char(symbol[k], k == 0))
                return fail("bad character in the name");
        bool label = true;
        p = line.find_first_not_of(" \t", name_end);
        if (p != std::string::npos) {
            if (line.compare(p, std::string::npos, "EQU") != 0)
                return fail("only EQU may follow the name");
            label = false;
        }
        out.push_back({symbol, static_cast<std::uint16_t>(address), label});
    }
    return true;
}

bool load_symbols(const std::string& path, std::string& error)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() <= symbol_file_limit)
        text.append(buffer, n);
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) {
        error = path + ": read error";
        return false;
    }
    if (text.size() > symbol_file_limit) {
        error = path + ": larger than 4 MB, not a symbol file";
        return false;
    }
    std::vector<Symbol> list;
    if (!parse_symbols(text, path, list, error))
        return false;
    symbols.list = std::move(list);
    symbols.path = path;
    return true;
}

const Symbol* find_symbol(const std::string& name)
{
    for (const Symbol& s : symbols.list)
        if (s.name == name)
            return &s;
    return nullptr;
}

const Symbol* label_at(std::uint16_t address)
{
    for (const Symbol& s : symbols.list)
        if (s.label && s.address == address)
            return &s;
    return nullptr;
}

const Symbol* name_at(std::uint16_t address)
{
    if (const Symbol* s = label_at(address))
        return s;
    for (const Symbol& s : symbols.list)
        if (s.address == address)
            return &s;
    return nullptr;
}

// One term: $hex, 0xhex, a name, or hex digits.
static bool read_term(const std::string& text, std::uint32_t& value, std::string& error, std::string& note)
{
    if (text.empty()) {
        error = "an address is missing";
        return false;
    }
    if (text[0] == '$' || (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))) {
        if (!hex_digits(text.substr(text[0] == '$' ? 1 : 2), value)) {
            error = "not a hex number: " + text;
            return false;
        }
        return true;
    }
    std::uint32_t hex = 0;
    const bool is_hex = hex_digits(text, hex);
    if (const Symbol* s = find_symbol(text)) {
        value = s->address;
        if (is_hex)
            note = text + " is the symbol (" + [&] {
                char t[8];
                std::snprintf(t, sizeof t, "%04X", s->address);
                return std::string(t);
            }() + "); type $" + text + " for the number";
        return true;
    }
    if (is_hex) {
        value = hex;
        return true;
    }
    error = "no symbol " + text;
    return false;
}

bool read_address(const std::string& text, std::uint32_t& value, std::string& error, std::string& note)
{
    // name+offset; there is no name-offset, since "-" is the ranges' own.
    const std::size_t sign = text.find('+', 1);
    if (sign == std::string::npos)
        return read_term(text, value, error, note);
    std::uint32_t base, offset;
    std::string offset_note;
    if (!read_term(text.substr(0, sign), base, error, note) ||
        !read_term(text.substr(sign + 1), offset, error, offset_note))
        return false;
    value = base + offset;
    return true;
}
