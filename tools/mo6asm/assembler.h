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
#include <cstdint>
#include <map>
#include <optional>
#include <string>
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
    std::array<bool, 65536> used{};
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

    bool ok() const { return errors.empty(); }
};

struct AssembleOptions {
    std::vector<std::string> include_dirs; // searched after the including file's directory
    std::map<std::string, std::int64_t> defines; // symbols set before the first line
    // Operands may hold blanks next to operators and commas ("1 + 2", "A, B"),
    // for sources written that way; by default the first blank ends the
    // operand and the rest of the line is comment.
    bool operand_blanks = false;
    // Every binary operator at one level, evaluated left to right (OPT LTR).
    bool left_to_right = false;
};

Assembly assemble_file(const std::string& path, const AssembleOptions& options = {});
// Assembles `source` as if read from a file called `name` (INCLUDEs are
// looked up from the current directory and the include directories).
Assembly assemble_source(const std::string& source, const std::string& name = "source.asm",
                         const AssembleOptions& options = {});
