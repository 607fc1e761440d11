#pragma once
// The state of one assembly pass, shared by the line driver (assembler.cpp)
// and the instruction encoder (instructions.cpp).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "assembler.h"
#include "expressions.h"

struct Pass {
    Assembly& out; // the image being assembled, emptied before each pass
    const AssembleOptions* options = nullptr;
    std::uint32_t pc = 0;
    DialectRules rules{};
    // Without a dialect, lines that read two ways are warned of: operands
    // that continue past a blank, expressions that precedence changes,
    // strings with backslashes. An option or directive that decides one
    // way silences its kind.
    bool warn_blanks = false, warn_order = false, warn_escapes = false;
    std::string order_note{};    // the expression of the current line that reads two ways
    int put_offset = 0;          // PUT/PHASE: where bytes go, less where they run
    int blocks = 0;              // blocks of local labels opened by blank lines and files
    std::map<std::string, int> numeric_seen{}; // numeric labels met so far in this pass, by number
    std::string scope{};         // the ordinary label local labels belong to
    std::string context{};       // " (in macro M called at file:line)" inside a macro
    int dp = 0; // the page SETDP promised, or -1: no direct addressing picked by itself
    std::map<std::string, std::int64_t> symbols{};       // defined so far in this pass
    const std::map<std::string, std::int64_t>* previous = nullptr; // the whole previous pass
    std::vector<int>* lengths = nullptr; // per instruction, the longest length any pass gave it
    std::size_t statement = 0;  // instructions seen so far in this pass
    bool grew = false;          // an instruction became longer than in earlier passes (or shorter, with `shrink`)
    bool shrink = false;        // instructions may become shorter than an earlier pass made them
    int number = 1;             // of this pass, from 1
    bool ended = false;         // END was met
    bool stopped = false;       // the assembly gave up: no further pass
    std::size_t emitted = 0;    // bytes assembled in this pass

    // The line being assembled.
    std::string file{};
    int line = 0;
    ListingLine* listed = nullptr;
    bool overflow_reported = false;
};

// 16-bit operands wrap as the processor's address arithmetic does
// ($1000-* at $F000 is $2000): any value within one turn of the address
// space either way is taken modulo 65536. 8-bit operands keep their range.
constexpr bool fits_word(std::int64_t v)
{
    return v >= -0xFFFF && v <= 0x1FFFF;
}

ExpressionContext expression_context(Pass& pass);
// The key of a symbol in the tables: local labels (@x 1$) are kept as
// "scope:name", the k-th label 1 as "1#k".
std::string symbol_key(const Pass& pass, std::string_view name);
// Records "file:line: message" for the current line.
void report(Pass& pass, const std::string& message);
// Records "file:line: warning: message"; warnings do not fail the assembly.
void warn(Pass& pass, const std::string& message);
// Records the undefined symbol of an unknown value; true when it is known.
bool check_known(Pass& pass, const Value& value);
void emit(Pass& pass, std::uint8_t byte);

// The instruction encoder. False when `mnemonic` (upper case) is no 6809
// instruction; AsmError for a bad operand.
bool assemble_instruction(Pass& pass, const std::string& mnemonic, std::string_view operand);
bool is_mnemonic(const std::string& mnemonic);
// The bytes `mnemonic operand` would give, without assembling them: false
// when it does not assemble (an error, an unknown value).
bool try_instruction(Pass& pass, const std::string& mnemonic, std::string_view operand,
                     std::vector<std::uint8_t>& bytes);
// An 8-bit value: out of -128..255 an error, or with truncate_bytes its low
// byte and a warning.
std::uint8_t byte_of(Pass& pass, const Value& value, const char* what);

// Splits an operand at the commas outside parentheses, brackets, strings
// and character constants; each part is trimmed.
std::vector<std::string_view> split_operands(std::string_view operand, bool escapes = false);
std::string_view trim(std::string_view text);
