#include "memory/pages.h"

MemoryState memory{};
std::array<bool, 16> raster_watch_page{};
static bool watching_displayed_bank = false;

std::uint32_t read_word_split(std::uint32_t address)
{
    const std::uint32_t high = read_byte_at(address);
    return (high << 8) | read_byte(address + 1);
}

void store_byte_special(std::uint32_t address, std::uint8_t value)
{
    const std::uint32_t page = address >> 12;
    if (memory.video_page_flag[page]) {
        if (raster_watch_page[page]) [[unlikely]] {
            cell_at(address) = value;
            raster_store(address & 0x1FFF);
        } else {
            write_video_byte(address, value);
        }
    } else
        write_byte(address, value);
}

void store_word_split(std::uint32_t address, std::uint32_t w)
{
    // A word inside one screen page: the two bytes feed two different
    // positions, so drawing both after both stores shows what drawing each
    // after its own store would.
    const std::uint32_t page = (address >> 12) & 15;
    if ((address & 0xFFF) != 0xFFF && memory.video_page_flag[page] && !raster_watch_page[page]) {
        cell* p = &memory.page_table[page][address & 0xFFF];
        p[0] = (w >> 8) & 0xFF;
        p[1] = w & 0xFF;
        render_pair(address & 0x1FFF);
        return;
    }
    store_byte(address, static_cast<std::uint8_t>(w >> 8));
    store_byte(address + 1, static_cast<std::uint8_t>(w));
}

void select_cartridge_area(int selector)
{
    cell* b000;
    cell* c000;
    switch (selector) {
    case 0: b000 = memory.cartridge_bank; c000 = memory.rom_bank[3]; break;
    case 1: b000 = memory.rom_bank[0];    c000 = memory.rom_bank[0] + page_cells; break;
    case 2: b000 = memory.cartridge_bank; c000 = memory.rom_bank[2]; break;
    case 3: b000 = memory.rom_bank[1];    c000 = memory.rom_bank[1] + page_cells; break;
    default: b000 = memory.cartridge_bank; c000 = memory.cartridge_bank + page_cells; break;
    }
    memory.page_table[11] = b000;
    for (int i = 0; i < 3; ++i)
        memory.page_table[12 + i] = c000 + i * page_cells;
}

void select_plane(std::uint8_t ora)
{
    cell* plane = memory.ram_bank[0] + ((ora & 1) ? 8192 : 0);
    memory.page_table[0] = plane;
    memory.page_table[1] = plane + page_cells;
}

void select_monitor_and_cartridge(std::uint8_t ora)
{
    const int cart_bits = (memory.system_register >> 4) & 3;
    const bool monitor0 = ora & 0x20;
    memory.page_table[15] = memory.monitor_bank[monitor0 ? 0 : 1];
    int selector = 4;
    if (cart_bits == 2)
        selector = monitor0 ? 0 : 2;
    else if (cart_bits == 3)
        selector = monitor0 ? 1 : 3;
    select_cartridge_area(selector);
}

void watch_displayed_bank(bool on)
{
    for (int p = 0; p < 16; ++p)
        if (raster_watch_page[p])
            memory.video_page_flag[p] = raster_watch_page[p] = false;
    watching_displayed_bank = on;
    if (!on)
        return;
    const cell* shown = memory.ram_bank[(memory.system_register & 0xC0) ? 1 : 0];
    for (int p = 2; p < 10; ++p) {
        if (memory.video_page_flag[p])
            continue;
        for (std::uint32_t k = 0; k < bank_cells / page_cells; ++k)
            if (memory.page_table[p] == shown + k * page_cells)
                memory.video_page_flag[p] = raster_watch_page[p] = true;
    }
}

void select_window_bank(std::uint8_t value)
{
    const int n = value & 7;
    for (int p = 6; p <= 9; ++p)
        raster_watch_page[p] = false;
    for (int i = 0; i < 4; ++i)
        memory.page_table[6 + i] = memory.ram_bank[n] + i * page_cells;
    memory.window_bank_value = value;
    const bool shown = n == (memory.system_register >> 6);
    for (int p = 6; p <= 9; ++p)
        memory.video_page_flag[p] = shown;
    if (watching_displayed_bank)
        watch_displayed_bank(true);
}

void set_initial_mapping()
{
    memory.page_table[0] = memory.ram_bank[0];
    memory.page_table[1] = memory.ram_bank[0] + page_cells;
    for (int i = 0; i < 4; ++i) {
        memory.page_table[2 + i] = memory.ram_bank[1] + i * page_cells;
        memory.page_table[6 + i] = memory.ram_bank[2] + i * page_cells;
    }
    memory.page_table[10] = memory.io_page;
    select_cartridge_area(0);
    memory.page_table[15] = memory.monitor_bank[0];
    memory.video_page_flag.fill(false);
    memory.video_page_flag[0] = memory.video_page_flag[1] = true;
    memory.system_register = 0;
    memory.window_bank_value = 0;
}
