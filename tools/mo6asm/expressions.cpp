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

    Value primary()
    {
        skip_spaces();
        static constexpr std::string_view digits = "0123456789abcdef";
        const char c = peek();
        if (c == '(') {
            ++pos;
            const Nested nested(*this);
            Value v = bitwise_or();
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
        if (c == '@') {
            ++pos;
            return number(8, digits);
        }
        if (c == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            pos += 2;
            return number(16, digits);
        }
        if (std::isdigit(static_cast<unsigned char>(c)))
            return number(10, digits);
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
        if (symbol_start(c)) {
            const std::size_t start = pos;
            while (symbol_char(peek()))
                ++pos;
            return context.lookup(text.substr(start, pos - start));
        }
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

    Value multiplicative()
    {
        Value a = unary();
        while (true) {
            skip_spaces();
            const char op = peek();
            if (op != '*' && op != '/' && op != '%')
                return a;
            ++pos;
            const Value b = unary();
            if ((op == '/' || op == '%') && b.known && b.number == 0) {
                if (a.known)
                    throw AsmError{"division by zero"};
                a = combine(a, b, 0);
                continue;
            }
            const std::int64_t n = !b.known || b.number == 0 ? 0
                                   : op == '*'               ? a.number * b.number
                                   : op == '/'               ? a.number / b.number
                                                             : a.number % b.number;
            a = combine(a, b, wrap(n));
        }
    }

    Value additive()
    {
        Value a = multiplicative();
        while (true) {
            skip_spaces();
            const char op = peek();
            if (op != '+' && op != '-')
                return a;
            ++pos;
            const Value b = multiplicative();
            a = combine(a, b, wrap(op == '+' ? a.number + b.number : a.number - b.number));
        }
    }

    Value shift()
    {
        Value a = additive();
        while (true) {
            const bool left = take("<<");
            if (!left && !take(">>"))
                return a;
            const Value b = additive();
            const std::int64_t count = b.number;
            std::int64_t n = 0;
            if (count >= 0 && count < 32)
                n = left ? a.number << count
                         : static_cast<std::int64_t>(static_cast<std::uint32_t>(a.number) >> count);
            a = combine(a, b, wrap(n));
        }
    }

    Value bitwise_and()
    {
        Value a = shift();
        while (take("&")) {
            const Value b = shift();
            a = combine(a, b, a.number & b.number);
        }
        return a;
    }

    Value bitwise_xor()
    {
        Value a = bitwise_and();
        while (take("^")) {
            const Value b = bitwise_and();
            a = combine(a, b, a.number ^ b.number);
        }
        return a;
    }

    Value bitwise_or()
    {
        Value a = bitwise_xor();
        while (take("|")) {
            const Value b = bitwise_xor();
            a = combine(a, b, a.number | b.number);
        }
        return a;
    }
};

} // namespace

Value parse_expression(std::string_view text, std::size_t& pos, const ExpressionContext& context)
{
    Parser parser{text, pos, context};
    return parser.bitwise_or();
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
