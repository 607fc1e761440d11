#pragma once
// The program's names, as mo6asm --symbols writes them, for the listing and
// for every address the debugger asks for. The file is plain text, one name
// a line:
//   C000 start          a label: shown as "start:" above its instruction
//   A7C1 PRB EQU        a name given by EQU, SET or =: shown for operands only
// Four hex digits, a blank, the name, and EQU for equated names. Blank lines
// and lines starting with ';' or '#' are comments. Names are case-sensitive.
//
// Reading an address (read_address): "$" forces hex ("$CAFE"); a defined
// name wins over hex digits ("CAFE", "ADD"), and a note says which was
// taken; "name+offset" adds an offset read the same way.
#include <cstdint>
#include <string>
#include <vector>

struct Symbol {
    std::string name;
    std::uint16_t address;
    bool label;
};

struct SymbolTable {
    std::vector<Symbol> list;
    std::string path;  // the file they came from, for reloading
};

extern SymbolTable symbols;

// Files larger than this are refused: a symbol file is a few kilobytes.
constexpr std::size_t symbol_file_limit = std::size_t{4} << 20;

// Replaces the table with the file's names; on any error (with "FILE:LINE:
// what") the table stays as it was.
bool load_symbols(const std::string& path, std::string& error);
bool parse_symbols(const std::string& text, const std::string& name, std::vector<Symbol>& out, std::string& error);

const Symbol* find_symbol(const std::string& name);
// The label at an address, or nullptr; name_at takes equated names too.
const Symbol* label_at(std::uint16_t address);
const Symbol* name_at(std::uint16_t address);

// An address or value as the prompts take it; false with `error` set.
// `note` is set when a name could also have been read as hex.
bool read_address(const std::string& text, std::uint32_t& value, std::string& error, std::string& note);
