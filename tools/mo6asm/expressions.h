#pragma once
// Expressions of mo6asm: 32-bit integer arithmetic with the operators of C
// (unary - + ~, then * / %, + -, << >>, &, ^, |), parentheses, numbers in
// decimal, $hex, 0xhex, %binary, @octal, 'c' characters, symbols and * for
// the address of the current line. The Motorola spellings !< !> (shifts),
// !. (and), !+ (or) and !X (exclusive or) stand at the level of their C
// twins. Sources written for assemblers without precedence evaluate every
// binary operator left to right instead (ExpressionContext::left_to_right).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A syntax or range error on the current line; the line driver reports it
// as "file:line: message".
struct AsmError {
    std::string message;
};

// A value, or an unknown one: a symbol not defined yet (`undefined` names
// the first such symbol).
struct Value {
    std::int64_t number = 0;
    bool known = true;
    std::string undefined;
};

inline Value number_value(std::int64_t number)
{
    Value v;
    v.number = number;
    return v;
}

// Looks a symbol up; returns a Value with known = false for an unknown name.
using SymbolLookup = std::function<Value(std::string_view name)>;

struct ExpressionContext {
    SymbolLookup lookup;
    std::uint32_t location; // the value of *
    bool left_to_right = false;
};

// Parses the expression that starts at text[pos], leaving pos after it
// (spaces between tokens allowed). Throws AsmError on bad syntax.
Value parse_expression(std::string_view text, std::size_t& pos, const ExpressionContext& context);
// The whole of `text` must be one expression.
Value evaluate(std::string_view text, const ExpressionContext& context);

// Local labels: @name, .name and 1$ (digits and a dollar).
bool is_local_label(std::string_view name);
bool symbol_start(char c);
bool symbol_char(char c);
std::string upper(std::string_view text);
// "$12AB" style hexadecimal for messages.
std::string hex(std::int64_t value);
