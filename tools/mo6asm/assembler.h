#pragma once
// mo6asm, our two-pass 6809 assembler for the standard Motorola syntax. The
// instruction set comes from the same opcode table as the debugger's
// disassembler (cpu/opcodes.h). Assembly runs pass after pass until every
// label settles (two passes unless EQUs refer forward): the first pass
// takes the long form of any operand whose value is not known yet, and no
// later pass makes an instruction shorter than an earlier one did, so the
// passes always agree.
//
// The result is an image of the 64 KB address space: the bytes, which of
// them were assembled, and the start address given to END. Every output
// format (binary, S-records, listing, tapes, cartridges) is one function
// over this image; see output.h.
#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t max_kept_messages = 100;

struct AddressRange {
    std::uint32_t begin, end; // [begin, end)
};

// One source line as the listing shows it.
struct ListingLine {
    std::string file;
    int line = 0;
    std::string text;
    std::uint32_t address = 0;
    bool show_address = false;        // instructions, data, ORG, RMB
    std::optional<std::int64_t> value; // EQU, =, SETDP
    std::vector<std::uint8_t> bytes;
};

struct Assembly {
    std::array<std::uint8_t, 65536> bytes{};
    std::bitset<65536> used;
    std::vector<AddressRange> ranges; // the used bytes, merged, in address order
    std::optional<std::uint16_t> start; // END's operand
    std::map<std::string, std::int64_t> symbols;
    std::vector<ListingLine> listing;
    // The first max_kept_messages of each, in source order; the rest are
    // only counted (one early fault can cause thousands).
    std::vector<std::string> errors;   // "file:line: message"
    std::vector<std::string> warnings; // "file:line: warning: message"
    std::size_t more_errors = 0, more_warnings = 0;
    int passes = 0;
    std::vector<std::string> inputs; // the files read: the source and what it includes


    bool ok() const { return errors.empty(); }
};

// The assemblers whose sources mo6asm takes unchanged, each with the rules
// in which they differ (--dialect NAME, OPT DIALECT=NAME).
enum class Dialect { motorola, as9, a09, lwasm, asm6809 };

// What a zero offset written before ,R gives.
enum class ZeroOffset {
    kept,     // 0,X is the 5-bit zero offset, [0,X] the 8-bit one: only ,X has none
    literal,  // a written 0 is kept; an expression worth 0 gives the no-offset form
    shortened // any zero offset gives the no-offset form
};

struct DialectRules {
    bool operand_blanks = false;  // blanks may stand inside operands
    bool left_to_right = false;   // binary operators without precedence
    bool c_escapes = false;       // \n, \t, \x41... in strings
    ZeroOffset zero_offset = ZeroOffset::kept;
    bool pc_relative = false;     // label,PC is the offset to label, as label,PCR
    bool undefined_false = false; // an undefined name in a condition is 0
    bool truncate_bytes = false;  // an 8-bit value out of range: its low byte, with a warning
    bool lwasm_locals = false;    // '@' '?' '$' inside names make them local; blank lines and files end a block
    bool dollar_local = true;     // with lwasm_locals: '$' counts
    bool numeric_labels = false;  // labels 1, 2...; 1B and 1F refer back and forth
    bool anonymous = false;       // the label ! and the references < and >
    bool bare_memory = false;     // a memory instruction without operand is <$00, with a warning
    bool shortest = false;        // a forward reference takes the shortest form once its value is known
    int direct_page = 0;          // the page assumed before any SETDP; -1: none
};

std::optional<Dialect> dialect_named(std::string_view name); // "motorola", "as9"...
const char* dialect_name(Dialect dialect);
DialectRules dialect_rules(Dialect dialect);
extern const std::array<Dialect, 5> dialects;

struct AssembleOptions {
    std::vector<std::string> include_dirs; // searched after the including file's directory
    std::map<std::string, std::int64_t> defines; // symbols set before the first line
    // Operands may hold blanks next to operators and commas ("1 + 2", "A, B"),
    // for sources written that way; by default the first blank ends the
    // operand and the rest of the line is comment.
    bool operand_blanks = false;
    // Every binary operator at one level, evaluated left to right (OPT LTR).
    bool left_to_right = false;
    // The assembler the source was written for. Without one, the Motorola
    // rules hold and a line that another dialect reads otherwise, to other
    // bytes, is warned of.
    std::optional<Dialect> dialect;
};

Assembly assemble_file(const std::string& path, const AssembleOptions& options = {});
// Assembles `source` as if read from a file called `name` (INCLUDEs are
// looked up from the current directory and the include directories).
Assembly assemble_source(const std::string& source, const std::string& name = "source.asm",
                         const AssembleOptions& options = {});
