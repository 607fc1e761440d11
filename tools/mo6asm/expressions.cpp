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

bool is_local_label(std::string_view name)
{
    return !name.empty() && (name[0] == '@' || name[0] == '.' ||
                             (std::isdigit(static_cast<unsigned char>(name[0])) && name.back() == '$'));
}

std::string upper(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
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

// Deeper nesting than any program needs is refused rather than left to
// exhaust the stack.
constexpr int max_nesting = 200;

struct Parser {
    std::string_view text;
    std::size_t& pos;
    const ExpressionContext& context;
    int nesting = 0;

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
        while (symbol_char(peek()))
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
        if (symbol_start(c))
            return symbol(pos);
        if (c == '\0')
            throw AsmError{"missing operand"};
        throw AsmError{"bad expression at '" + std::string(text.substr(pos)) + "'"};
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
        return primary();
    }

    // The binary operator at pos, consumed, as one letter: * / % + - & ^ |,
    // L and R for the shifts; 0 (nothing consumed) when there is none.
    char take_operator()
    {
        skip_spaces();
        const char c = peek();
        if (c == '*' || c == '/' || c == '%' || c == '+' || c == '-' || c == '&' || c == '^' || c == '|') {
            ++pos;
            return c;
        }
        const char next = peek(1);
        if ((c == '<' && next == '<') || (c == '>' && next == '>') || (c == '!' && (next == '<' || next == '>'))) {
            pos += 2;
            return next == '<' ? 'L' : 'R';
        }
        if (c == '!' && (next == '.' || next == '+' || next == 'X' || next == 'x')) {
            pos += 2;
            return next == '.' ? '&' : next == '+' ? '|' : '^';
        }
        return 0;
    }

    static int level(char op)
    {
        switch (op) {
        case '*': case '/': case '%': return 5;
        case '+': case '-': return 4;
        case 'L': case 'R': return 3;
        case '&': return 2;
        case '^': return 1;
        default: return 0; // |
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
    Parser parser{text, pos, context};
    return parser.expression();
}

Value evaluate(std::string_view text, const ExpressionContext& context)
{
    std::size_t pos = 0;
    Value v = parse_expression(text, pos, context);
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    if (pos != text.size())
        throw AsmError{"bad expression at '" + std::string(text.substr(pos)) + "'"};
    return v;
}
