// The debugger's S-record loader on random files. Every byte it places goes
// through the processor's store, so whatever the records say, the ROM banks,
// the monitor and the cartridge must come out unchanged.
#include <algorithm>
#include <vector>

#include "debugger/s19.h"
#include "fuzz_machine.h"
#include "memory/pages.h"
#include "app/console.h"

// The read-only banks, each with its size in cells.
static std::vector<std::pair<const cell*, std::uint32_t>> read_only_banks()
{
    std::vector<std::pair<const cell*, std::uint32_t>> banks;
    for (cell* bank : memory.rom_bank)
        banks.emplace_back(bank, bank_cells);
    for (cell* bank : memory.monitor_bank)
        banks.emplace_back(bank, page_cells);
    banks.emplace_back(memory.cartridge_bank, bank_cells);
    return banks;
}

static std::vector<cell> contents()
{
    std::vector<cell> cells;
    for (auto [bank, size] : read_only_banks())
        cells.insert(cells.end(), bank, bank + size);
    return cells;
}

static bool unchanged(const std::vector<cell>& before)
{
    std::size_t at = 0;
    for (auto [bank, size] : read_only_banks()) {
        if (!std::equal(bank, bank + size, before.begin() + static_cast<std::ptrdiff_t>(at)))
            return false;
        at += size;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_fresh_machine();
    // Every input starts from the same fresh banks.
    static const std::vector<cell> before = contents();
    console_reset();
    fuzz_write_file("input.s19", data, size);
    fuzz_check(load_s19("input.s19") == 0);
    fuzz_check(unchanged(before));
    fuzz_check(console.column >= 1 && console.column <= console_columns);
    fuzz_check(console.row >= 1 && console.row <= console_rows);
    return 0;
}
