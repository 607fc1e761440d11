#pragma once
// Expressions of mo6asm: 32-bit integer arithmetic with the operators of C
// (unary - + ~ !, then * / %, + -, << >>, < <= > >=, = == != <>, &, ^, |,
// &&, ||), parentheses, numbers in decimal, $hex, 0xhex, %binary, @octal,
// 'c' characters, symbols and * for the address of the current line.
// Comparisons give 1 or 0. The Motorola spellings !< !> (shifts), !. (and),
// !+ (or) and !X (exclusive or) stand at the level of their C twins.
// Sources written for assemblers without precedence evaluate every binary
// operator left to right instead (ExpressionContext::left_to_right).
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
    bool extended_names = false; // '@', '?' and '$' may stand inside names
    bool numeric_labels = false; // 1B and 1F name the nearest label 1 back and forth
    bool anonymous = false;      // a lone < or > is 0B or 0F (the label !)
    // Where an expression whose value left to right differs from its value
    // with precedence is described; nullptr: not looked for.
    std::string* order_note = nullptr;
};

// Parses the expression that starts at text[pos], leaving pos after it
// (spaces between tokens allowed). Throws AsmError on bad syntax.
Value parse_expression(std::string_view text, std::size_t& pos, const ExpressionContext& context);
// The whole of `text` must be one expression.
Value evaluate(std::string_view text, const ExpressionContext& context);

// Local labels: @name and 1$ (digits and a dollar); with `extended`, any
// name holding '@' or '?', or '$' when `dollar` too.
bool is_local_label(std::string_view name, bool extended = false, bool dollar = true);
bool symbol_start(char c);
bool symbol_char(char c);
// symbol_char, and with `extended` the '@', '?' and '$' that may stand
// inside names.
bool name_char(char c, bool extended);
std::string upper(std::string_view text);
// Source text for a message: long text is cut to its start and "...", so
// that a message stays a line.
std::string excerpt(std::string_view text);
// "$12AB" style hexadecimal for messages.
std::string hex(std::int64_t value);
