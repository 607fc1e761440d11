// The debugger's readers of typed and stored text on random input: a symbol
// file (mo6asm --symbols, or anything a user names), then each of its lines
// as a breakpoint line and as an address prompt's answer, over the names the
// file gave. Whatever they read, a point's range runs forward and its line is
// kept as typed; whatever they refuse, they say why.
#include <string>
#include <vector>

#include "debugger/breakpoints.h"
#include "debugger/symbols.h"
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Symbol> list;
    std::string error;
    if (parse_symbols(text, "fuzz.sym", list, error)) {
        for (const Symbol& s : list)
            fuzz_check(!s.name.empty());
        symbols.list = list;
    } else {
        fuzz_check(error.rfind("fuzz.sym:", 0) == 0);
    }
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        Breakpoint point;
        std::string note;
        error.clear();
        if (parse_point(line, point, error, note)) {
            fuzz_check(point.first <= point.last && point.count >= 1 && !point.text.empty());
            fuzz_check(!describe_point(point).empty());
        } else {
            fuzz_check(!error.empty());
        }
        std::uint32_t value;
        error.clear();
        if (!read_address(line, value, error, note))
            fuzz_check(!error.empty());
    }
    symbols = SymbolTable{};
    return 0;
}
