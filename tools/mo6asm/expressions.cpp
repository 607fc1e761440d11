#include "expressions.h"

#include <cctype>
#include <cstdio>

bool symbol_start(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

bool symbol_char(char c)
{
    return symbol_start(c) || std::isdigit(static_cast<unsigned char>(c));
}

bool name_char(char c, bool extended)
{
    return symbol_char(c) || (extended && (c == '@' || c == '?' || c == '$'));
}

bool is_local_label(std::string_view name, bool extended, bool dollar)
{
    if (name.empty())
        return false;
    if (extended)
        return name.find_first_of(dollar ? "@?$" : "@?") != std::string_view::npos;
    return name[0] == '@' || (std::isdigit(static_cast<unsigned char>(name[0])) && name.back() == '$');
}

std::string upper(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string excerpt(std::string_view text)
{
    constexpr std::size_t longest = 60;
    if (text.size() <= longest)
        return std::string(text);
    std::string cut(text.substr(0, longest - 3));
    cut += "...";
    return cut;
}

std::string hex(std::int64_t value)
{
    char text[24];
    if (value < 0)
        std::snprintf(text, sizeof text, "-$%llX", static_cast<unsigned long long>(-value));
    else
        std::snprintf(text, sizeof text, "$%llX", static_cast<unsigned long long>(value));
    return text;
}

namespace {

std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Deeper nesting than any program needs is refused rather than left to
// exhaust the stack.
constexpr int max_nesting = 200;

struct Parser {
    std::string_view text;
    std::size_t& pos;
    const ExpressionContext& context;
    int nesting = 0;
    int first_level = -1;      // of the first binary operator met
    bool mixed_levels = false; // operators of two precedence levels met

    struct Nested {
        Parser& parser;
        explicit Nested(Parser& p) : parser(p)
        {
            if (++parser.nesting > max_nesting)
                throw AsmError{"expression nested too deeply"};
        }
        ~Nested() { --parser.nesting; }
    };

    char peek(std::size_t ahead = 0) const
    {
        return pos + ahead < text.size() ? text[pos + ahead] : '\0';
    }
    void skip_spaces()
    {
        while (peek() == ' ' || peek() == '\t')
            ++pos;
    }
    bool take(std::string_view token)
    {
        skip_spaces();
        if (text.substr(pos, token.size()) != token)
            return false;
        pos += token.size();
        return true;
    }

    static Value combine(const Value& a, const Value& b, std::int64_t number)
    {
        Value v{number, a.known && b.known, a.known ? b.undefined : a.undefined};
        return v;
    }

    // Results are kept to 32 bits, so a chain of operations behaves the same
    // on every host.
    static std::int64_t wrap(std::int64_t n)
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(n & 0xFFFFFFFF));
    }

    Value number(int base, std::string_view digits_of)
    {
        std::int64_t n = 0;
        std::size_t start = pos;
        while (true) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(peek())));
            const auto at = digits_of.find(c);
            if (c == '\0' || at == std::string_view::npos || static_cast<int>(at) >= base)
                break;
            n = n * base + static_cast<int>(at);
            if (n > 0xFFFFFFFFLL)
                throw AsmError{"number too large"};
            ++pos;
        }
        if (pos == start)
            throw AsmError{"bad number"};
        if (symbol_char(peek()))
            throw AsmError{"bad digit '" + std::string(1, peek()) + "' in number"};
        return number_value(wrap(n));
    }

    // The symbol whose name starts at text[start] (a local label's '@'
    // included) and runs on from pos.
    Value symbol(std::size_t start)
    {
        while (name_char(peek(), context.extended_names))
            ++pos;
        return context.lookup(text.substr(start, pos - start));
    }

    Value primary()
    {
        skip_spaces();
        static constexpr std::string_view digits = "0123456789abcdef";
        const char c = peek();
        if (c == '(') {
            ++pos;
            const Nested nested(*this);
            Value v = expression();
            if (!take(")"))
                throw AsmError{"missing )"};
            return v;
        }
        if (c == '$') {
            ++pos;
            return number(16, digits);
        }
        if (c == '%') {
            ++pos;
            return number(2, digits);
        }
        if (c == '@' && symbol_start(peek(1)))
            return symbol(pos++);
        if (c == '@') {
            ++pos;
            return number(8, digits);
        }
        if (c == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            pos += 2;
            return number(16, digits);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t end = pos;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            if (end < text.size() && text[end] == '$') { // a local label, 1$
                const std::size_t start = pos;
                pos = end + 1;
                return context.lookup(text.substr(start, pos - start));
            }
            const char after = end < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[end]))) : 0;
            if (context.numeric_labels && (after == 'B' || after == 'F') &&
                !(end + 1 < text.size() && name_char(text[end + 1], context.extended_names))) {
                std::string name(text.substr(pos, end - pos));
                name += after;
                pos = end + 1;
                return context.lookup(name);
            }
            return number(10, digits);
        }
        if (c == '\'') {
            // 'c' or, in the Motorola way, 'c alone
            if (pos + 1 >= text.size())
                throw AsmError{"missing character after '"};
            const auto ch = static_cast<unsigned char>(text[pos + 1]);
            pos += 2;
            if (peek() == '\'')
                ++pos;
            return number_value(ch);
        }
        if (c == '*') {
            ++pos;
            return number_value(context.location);
        }
        if (context.anonymous && (c == '<' || c == '>')) {
            ++pos;
            return context.lookup(c == '<' ? "0B" : "0F");
        }
        if (symbol_start(c))
            return symbol(pos);
        if (c == '\0')
            throw AsmError{"missing operand"};
        throw AsmError{"bad expression at '" + excerpt(text.substr(pos)) + "'"};
    }

    Value unary()
    {
        const Nested nested(*this);
        if (take("-")) {
            Value v = unary();
            v.number = wrap(-v.number);
            return v;
        }
        if (take("+"))
            return unary();
        if (take("~")) {
            Value v = unary();
            v.number = wrap(~v.number);
            return v;
        }
        if (peek() == '!' && peek(1) != '=') {
            ++pos;
            Value v = unary();
            v.number = v.number == 0;
            return v;
        }
        return primary();
    }

    // The binary operator at pos, consumed, as one letter: * / % + - & ^ |,
    // L and R for the shifts, < > for themselves, l and g for <= and >=, =
    // and ! for equal and not equal, A and O for && and ||; 0 (nothing
    // consumed) when there is none.
    char take_operator()
    {
        skip_spaces();
        const char c = peek();
        const char next = peek(1);
        struct Spelling {
            std::string_view text;
            char op;
        };
        // Longest spellings first.
        static constexpr Spelling spellings[] = {
            {"<<", 'L'}, {">>", 'R'}, {"!<", 'L'}, {"!>", 'R'}, {"!.", '&'}, {"!+", '|'}, {"!X", '^'},
            {"!x", '^'}, {"<=", 'l'}, {">=", 'g'}, {"==", '='}, {"!=", '!'}, {"<>", '!'}, {"&&", 'A'},
            {"||", 'O'}, {"*", '*'}, {"/", '/'}, {"%", '%'}, {"+", '+'}, {"-", '-'}, {"&", '&'},
            {"^", '^'}, {"|", '|'}, {"<", '<'}, {">", '>'}, {"=", '='},
        };
        if (c == '\0')
            return 0;
        for (const Spelling& s : spellings)
            if (s.text[0] == c && (s.text.size() == 1 || s.text[1] == next)) {
                pos += s.text.size();
                return s.op;
            }
        return 0;
    }

    static int level(char op)
    {
        switch (op) {
        case '*': case '/': case '%': return 9;
        case '+': case '-': return 8;
        case 'L': case 'R': return 7;
        case '<': case '>': case 'l': case 'g': return 6;
        case '=': case '!': return 5;
        case '&': return 4;
        case '^': return 3;
        case '|': return 2;
        case 'A': return 1;
        default: return 0; // ||
        }
    }

    static Value apply(char op, const Value& a, const Value& b)
    {
        std::int64_t n = 0;
        switch (op) {
        case '*': n = a.number * b.number; break;
        case '/':
        case '%':
            if (b.known && b.number == 0 && a.known)
                throw AsmError{"division by zero"};
            n = !b.known || b.number == 0 ? 0 : op == '/' ? a.number / b.number : a.number % b.number;
            break;
        case '+': n = a.number + b.number; break;
        case '-': n = a.number - b.number; break;
        case 'L':
        case 'R':
            if (b.number >= 0 && b.number < 32)
                n = op == 'L' ? a.number << b.number
                              : static_cast<std::int64_t>(static_cast<std::uint32_t>(a.number) >> b.number);
            break;
        case '<': n = a.number < b.number; break;
        case '>': n = a.number > b.number; break;
        case 'l': n = a.number <= b.number; break;
        case 'g': n = a.number >= b.number; break;
        case '=': n = a.number == b.number; break;
        case '!': n = a.number != b.number; break;
        case 'A': n = a.number != 0 && b.number != 0; break;
        case 'O': n = a.number != 0 || b.number != 0; break;
        case '&': n = a.number & b.number; break;
        case '^': n = a.number ^ b.number; break;
        default: n = a.number | b.number; break;
        }
        return combine(a, b, wrap(n));
    }

    // Operators of `min_level` and above, by precedence; or, left to right,
    // every operator at one level.
    Value binary(int min_level)
    {
        Value a = unary();
        while (true) {
            const std::size_t before = pos;
            const char op = take_operator();
            if (!op)
                return a;
            const int at = context.left_to_right ? 0 : level(op);
            if (first_level < 0)
                first_level = level(op);
            else if (level(op) != first_level)
                mixed_levels = true;
            if (at < min_level) {
                pos = before;
                return a;
            }
            const Value b = context.left_to_right ? unary() : binary(at + 1);
            a = apply(op, a, b);
        }
    }

    Value expression()
    {
        return binary(0);
    }
};

} // namespace

Value parse_expression(std::string_view text, std::size_t& pos, const ExpressionContext& context)
{
    const std::size_t start = pos;
    Parser parser{text, pos, context};
    const Value v = parser.expression();
    if (context.order_note && parser.mixed_levels && !context.left_to_right && v.known) {
        // The other reading, for sources written for assemblers without precedence.
        ExpressionContext other = context;
        other.left_to_right = true;
        other.order_note = nullptr;
        std::size_t again = start;
        Parser reread{text, again, other};
        const Value w = reread.expression();
        if (w.known && w.number != v.number && context.order_note->empty()) {
            std::string& note = *context.order_note;
            note.clear();
            note.push_back('\'');
            note += excerpt(trim_blanks(text.substr(start, pos - start)));
            note += "' is ";
            note += std::to_string(v.number);
            note += " with precedence, ";
            note += std::to_string(w.number);
            note += " left to right";
        }
    }
    return v;
}

Value evaluate(std::string_view text, const ExpressionContext& context)
{
    std::size_t pos = 0;
    Value v = parse_expression(text, pos, context);
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    if (pos != text.size())
        throw AsmError{"bad expression at '" + excerpt(text.substr(pos)) + "'"};
    return v;
}
