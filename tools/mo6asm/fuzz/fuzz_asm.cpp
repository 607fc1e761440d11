// mo6asm on random source: whatever the text, assembling and writing every
// output format ends normally, and a clean assembly only ever yields bytes
// inside the 64 KB image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "assembler.h"
#include "output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    const Assembly assembly = assemble_source(source, "fuzz.asm");
    for (const AddressRange& r : assembly.ranges)
        if (r.begin >= r.end || r.end > 0x10000)
            std::abort();
    if (!assembly.ok())
        return 0;
    for (const OutputFormat& format : output_formats) {
        std::string out, error;
        format.write(assembly, {}, out, error);
    }
    return 0;
}
