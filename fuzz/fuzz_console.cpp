// The debugger console over random key sequences, on a machine whose memory
// and registers are random too, so that steps and runs do anything a
// program can. The console must always come back: every prompt, wait and
// screen ends when the keys run out (the null host then reads Escape), and a
// run that never meets its condition is stopped at the host's Escape poll.
#include <algorithm>
#include <vector>

#include "cpu/cpu_state.h"
#include "debugger/breakpoints.h"
#include "debugger/console.h"
#include "debugger/symbols.h"
#include "debugger/trace.h"
#include "fuzz_machine.h"
#include "memory/pages.h"
#include "app/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 16)
        return 0;
    fuzz_fresh_machine();
    // Points, a trace and symbols set by an earlier input's keys go.
    breakpoints = Breakpoints{};
    stop_trace();
    symbols = SymbolTable{};
    // Byte 10 says how many keys follow the header; the rest is the memory image.
    const std::size_t keys = std::min<std::size_t>(size - 16, data[10]);
    const std::uint8_t* image = data + 16 + keys;
    const std::size_t image_size = size - 16 - keys;
    if (image_size > 0)
        for (std::uint32_t a = 0; a < 0x10000; ++a)
            if ((a & 0xF000) != 0xA000)
                cell_at(a) = image[a % image_size];
    CpuState& c = cpu_state;
    c.PC = static_cast<std::uint32_t>(data[0] << 8 | data[1]);
    c.S = static_cast<std::uint32_t>(data[2] << 8 | data[3]);
    c.X = static_cast<std::uint32_t>(data[4] << 8 | data[5]);
    c.A = data[6];
    c.B = data[7];
    c.DP = data[8];
    unpack_cc(data[9]);

    console_clear_keys();
    console_reset();
    for (std::size_t i = 0; i < keys; ++i) {
        // A typed file name is opened or created in the current directory;
        // a slash could reach outside the fuzzer's scratch directory.
        const std::uint8_t k = data[16 + i] == '/' ? '_' : data[16 + i];
        console_queue_key(k);
    }
    debugger_console();
    fuzz_check(c.PC <= 0xFFFF && c.S <= 0xFFFF && c.A <= 0xFF && c.B <= 0xFF);
    fuzz_check(console.column >= 1 && console.column <= console_columns);
    fuzz_check(console.row >= 1 && console.row <= console_rows);
    console_clear_keys();
    return 0;
}
