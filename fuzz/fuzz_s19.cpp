// The debugger's S-record loader on random files. Every byte it places goes
// through the processor's store, so whatever the records say, the ROM banks,
// the monitor and the cartridge must come out unchanged.
#include <cstring>
#include <vector>

#include "debugger/s19.h"
#include "fuzz_machine.h"
#include "memory/pages.h"
#include "platform/console.h"

static std::vector<cell> read_only_cells()
{
    std::vector<cell> cells;
    for (cell* bank : rom_bank)
        cells.insert(cells.end(), bank, bank + bank_cells);
    for (cell* bank : monitor_bank)
        cells.insert(cells.end(), bank, bank + page_cells);
    cells.insert(cells.end(), cartridge_bank, cartridge_bank + bank_cells);
    return cells;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_fresh_machine();
    console_reset();
    const std::vector<cell> before = read_only_cells();
    fuzz_write_file("input.s19", data, size);
    fuzz_check(load_s19("input.s19") == 0);
    fuzz_check(read_only_cells() == before);
    fuzz_check(console.column >= 1 && console.column <= console_columns);
    fuzz_check(console.row >= 1 && console.row <= console_rows);
    return 0;
}
