#pragma once
// The 6809 disassembler of the debugger. A table built at compile time
// gives every opcode of the three pages (no prefix, prefix 0x10, prefix
// 0x11) its data-sheet mnemonic and one mode letter; the mode letter alone
// decides how many operand bytes follow and how they print. Lines are read
// through read_byte at disasm_cursor, so listing over 0xA7DA moves the gate
// array's palette pointer exactly as the processor's reads would.
#include <array>
#include <cstdint>
#include <string>

// The mnemonic, NUL-terminated ("ILL" for an undefined opcode), and the mode
// letter (NUL for an undefined opcode). Lines pad the mnemonic to four
// characters; ANDCC, the one five-letter name, pushes its operand one
// column on.
struct MnemonicEntry {
    std::array<char, 6> name;
    char mode;
};

// Pages 0 (no prefix), 1 (prefix 0x10) and 2 (prefix 0x11), indexed by the
// opcode byte after the prefix.
extern const std::array<std::array<MnemonicEntry, 256>, 3> mnemonic_table;

// The next address to list; 16 bits, so every advance wraps at 0xFFFF.
extern std::uint16_t disasm_cursor;

// Prints the instruction at disasm_cursor at the console cursor, without a
// line end ("F000 86    LDA  #12"), and advances past its 1 to 5 bytes.
void disassemble_line();
// Prints an indexed operand for post-byte `post`, reading its offset bytes
// at disasm_cursor.
void format_indexed(std::uint8_t post);
// The line of the instruction at address as text, for the trace: its bytes
// are peeked from their cells, and disasm_cursor is left where it was.
std::string disassemble_text(std::uint16_t address);
// The address just past the instruction at address.
std::uint16_t instruction_end(std::uint16_t address);
