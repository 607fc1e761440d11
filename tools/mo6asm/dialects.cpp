// The rules of each dialect mo6asm reads, as the assemblers' manuals give
// them.
#include "assembler.h"

const std::array<Dialect, 5> dialects = {Dialect::motorola, Dialect::as9, Dialect::a09, Dialect::lwasm,
                                         Dialect::asm6809};

const char* dialect_name(Dialect dialect)
{
    switch (dialect) {
    case Dialect::as9: return "as9";
    case Dialect::a09: return "a09";
    case Dialect::lwasm: return "lwasm";
    case Dialect::asm6809: return "asm6809";
    default: return "motorola";
    }
}

std::optional<Dialect> dialect_named(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (Dialect d : dialects)
        if (lower == dialect_name(d))
            return d;
    return std::nullopt;
}

DialectRules dialect_rules(Dialect dialect)
{
    DialectRules r;
    switch (dialect) {
    case Dialect::motorola:
        break;
    case Dialect::as9:
        // Motorola's freeware assembler: no precedence, bytes cut to 8 bits
        // with a warning, a memory instruction alone addresses <$00.
        r.left_to_right = true;
        r.truncate_bytes = true;
        r.bare_memory = true;
        r.pc_relative = true;
        break;
    case Dialect::a09:
        // The FLEX assembler's ways: numeric local labels 1B/1F.
        r.numeric_labels = true;
        break;
    case Dialect::lwasm:
        // No blanks in operands; a zero offset written as 0 is kept, one
        // that only evaluates to 0 dropped (index0tonone); C escapes only
        // with PRAGMA cescapes.
        r.zero_offset = ZeroOffset::literal;
        r.lwasm_locals = true;
        break;
    case Dialect::asm6809:
        // Blanks inside expressions, the fastest form of every operand, even
        // one that refers forward, undefined names false in conditions,
        // numeric and anonymous local labels.
        r.operand_blanks = true;
        r.c_escapes = true;
        r.zero_offset = ZeroOffset::shortened;
        r.pc_relative = true;
        r.undefined_false = true;
        r.numeric_labels = true;
        r.anonymous = true;
        r.shortest = true;
        r.direct_page = -1; // no direct addressing picked before SETDP
        break;
    }
    return r;
}
