// --symbols: the program's names for the emulator's debugger, one a line:
// "C000 start" for a label, "A7C1 PRB EQU" for a name given by EQU, SET or
// =. Only names whose value is an address (0..$FFFF) are written; local
// labels, which live in one span of the source, are left out.
#include <cstdio>
#include <set>

#include "output.h"

namespace {

// The names defined on EQU, SET and = lines: the word in column 1 of a
// listing line that carries a value.
std::set<std::string> equated_names(const Assembly& assembly)
{
    std::set<std::string> names;
    for (const ListingLine& line : assembly.listing) {
        if (!line.value || line.text.empty() || line.text[0] == ' ' || line.text[0] == '\t')
            continue;
        std::size_t end = line.text.find_first_of(" \t=:");
        names.insert(line.text.substr(0, end));
    }
    return names;
}

} // namespace

bool write_symbols(const Assembly& assembly, const OutputOptions& options, std::string& data, std::string&)
{
    data = "; symbols of " + options.source + " (mo6asm --symbols)\n";
    const std::set<std::string> equated = equated_names(assembly);
    for (const auto& [name, value] : assembly.symbols) {
        if (value < 0 || value > 0xFFFF || name.find(':') != std::string::npos)
            continue;
        char line[24];
        std::snprintf(line, sizeof line, "%04X ", static_cast<unsigned>(value));
        data += line + name + (equated.contains(name) ? " EQU\n" : "\n");
    }
    return true;
}
