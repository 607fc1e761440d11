#include "memory/pages.h"

std::array<cell*, 8> ram_bank{};
std::array<cell*, 4> rom_bank{};
cell* cartridge_bank = nullptr;
cell* io_page = nullptr;
std::array<cell*, 2> monitor_bank{};

std::array<cell*, 16> page_table{};
std::array<bool, 16> video_page_flag{};

std::uint8_t system_register = 0;
std::uint8_t window_bank_value = 0;

std::uint32_t read_word_split(std::uint32_t address)
{
    const std::uint32_t high = read_byte_at(address);
    return (high << 8) | read_byte(address + 1);
}

void store_byte_special(std::uint32_t address, std::uint8_t value)
{
    if (video_page_flag[address >> 12])
        write_video_byte(address, value);
    else
        write_byte(address, value);
}

void store_word_split(std::uint32_t address, std::uint32_t w)
{
    store_byte(address, static_cast<std::uint8_t>(w >> 8));
    store_byte(address + 1, static_cast<std::uint8_t>(w));
}

void select_cartridge_area(int selector)
{
    cell* b000;
    cell* c000;
    switch (selector) {
    case 0: b000 = cartridge_bank; c000 = rom_bank[3]; break;
    case 1: b000 = rom_bank[0];    c000 = rom_bank[0] + page_cells; break;
    case 2: b000 = cartridge_bank; c000 = rom_bank[2]; break;
    case 3: b000 = rom_bank[1];    c000 = rom_bank[1] + page_cells; break;
    default: b000 = cartridge_bank; c000 = cartridge_bank + page_cells; break;
    }
    page_table[11] = b000;
    for (int i = 0; i < 3; ++i)
        page_table[12 + i] = c000 + i * page_cells;
}

void select_plane(std::uint8_t ora)
{
    cell* plane = ram_bank[0] + ((ora & 1) ? 8192 : 0);
    page_table[0] = plane;
    page_table[1] = plane + page_cells;
}

void select_monitor_and_cartridge(std::uint8_t ora)
{
    const int cart_bits = (system_register >> 4) & 3;
    const bool monitor0 = ora & 0x20;
    page_table[15] = monitor_bank[monitor0 ? 0 : 1];
    int selector = 4;
    if (cart_bits == 2)
        selector = monitor0 ? 0 : 2;
    else if (cart_bits == 3)
        selector = monitor0 ? 1 : 3;
    select_cartridge_area(selector);
}

void select_window_bank(std::uint8_t value)
{
    const int n = value & 7;
    for (int i = 0; i < 4; ++i)
        page_table[6 + i] = ram_bank[n] + i * page_cells;
    window_bank_value = value;
    const bool shown = n == (system_register >> 6);
    for (int p = 6; p <= 9; ++p)
        video_page_flag[p] = shown;
}

void set_initial_mapping()
{
    page_table[0] = ram_bank[0];
    page_table[1] = ram_bank[0] + page_cells;
    for (int i = 0; i < 4; ++i) {
        page_table[2 + i] = ram_bank[1] + i * page_cells;
        page_table[6 + i] = ram_bank[2] + i * page_cells;
    }
    page_table[10] = io_page;
    select_cartridge_area(0);
    page_table[15] = monitor_bank[0];
    video_page_flag.fill(false);
    video_page_flag[0] = video_page_flag[1] = true;
    system_register = 0;
    window_bank_value = 0;
}
