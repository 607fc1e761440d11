#pragma once
// The MO6 address space: 64 KB seen by the 6809 as sixteen 4 KB pages, each
// pointing into one bank of cells. One cell (a 32-bit host word) holds one
// emulated byte in its low eight bits; the value 0x10000 is never stored and
// serves as the "render only" request of write_video_byte.
//
// Pages 0-1 show the colour or form plane of RAM bank 0 (port A bit 0 of the
// system PIA), 2-5 RAM bank 1, 6-9 a RAM window bank chosen by 0xA7E5, 10 the
// I/O page, 11-14 the cartridge area, 15 one of the two monitor ROM banks.
// Remapping rewrites page_table entries only; no cell is ever copied.
#include <array>
#include <cstdint>

using cell = std::uint32_t;

constexpr std::uint32_t bank_cells = 16384;
constexpr std::uint32_t page_cells = 4096;
constexpr cell render_request = 0x10000;

struct MemoryState {
    // Banks, allocated once by allocate_banks (core/startup) and never freed.
    std::array<cell*, 8> ram_bank;
    std::array<cell*, 4> rom_bank;
    cell* cartridge_bank;
    cell* io_page;
    std::array<cell*, 2> monitor_bank;

    std::array<cell*, 16> page_table;
    std::array<bool, 16> video_page_flag;

    // The last values written to 0xA7DD (system register) and 0xA7E5
    // (window bank); the remapping steps below read them.
    std::uint8_t system_register;
    std::uint8_t window_bank_value;
};

extern MemoryState memory;

// The video renderer's hook: re-render byte position index (address & 0x1FFF).
void render_position(std::uint32_t index);
// Positions index and index + 1, after a word store wrote both.
void render_pair(std::uint32_t index);
// The frame loop's hook: a store at byte position index of the displayed
// bank through a page that draws nothing by itself, during a raster redraw.
void raster_store(std::uint32_t index);
std::uint8_t io_read(std::uint32_t address);
void io_write(std::uint32_t address, std::uint8_t value);

inline cell& cell_at(std::uint32_t address)
{
    return memory.page_table[(address >> 12) & 15][address & 0xFFF];
}

// The processor's read path: only 0xA7D0..0xA7DF go through io_read.
// read_byte_at takes an address already wrapped to 16 bits (PC, the stack
// pointers, every operand address), read_byte any address.
inline std::uint8_t read_byte_at(std::uint32_t address)
{
    if (address - 0xA7D0 < 0x10) [[unlikely]]
        return io_read(address);
    return static_cast<std::uint8_t>(memory.page_table[address >> 12][address & 0xFFF]);
}

inline std::uint8_t read_byte(std::uint32_t address)
{
    return read_byte_at(address & 0xFFFF);
}

// A big-endian word at a wrapped address. Unless it straddles two pages or
// touches the registers io_read answers, both bytes come from one page
// lookup; otherwise read_word_split takes each byte through read_byte, high
// byte first. The split paths live out of line so that the handlers they
// are inlined into stay free of calls.
std::uint32_t read_word_split(std::uint32_t address);
inline std::uint32_t read_word_at(std::uint32_t address)
{
    if ((address & 0xFFF) != 0xFFF && address - 0xA7CF >= 0x11) [[likely]] {
        const cell* p = &memory.page_table[address >> 12][address & 0xFFF];
        return ((p[0] & 0xFF) << 8) | (p[1] & 0xFF);
    }
    return read_word_split(address);
}

inline void write_byte(std::uint32_t address, std::uint8_t value)
{
    const std::uint32_t page = (address >> 12) & 0xFF;
    if (page < 10)
        memory.page_table[page][address & 0xFFF] = value;
    else if (page == 10)
        io_write(address, value);
    // pages 11..15 hold ROM, cartridge and monitor: the store is dropped
}

inline void write_video_byte(std::uint32_t address, cell value)
{
    if (value != render_request)
        cell_at(address) = value;
    render_position(address & 0x1FFF);
}

// Plain RAM: pages 0..9 when they do not show the displayed screen.
inline bool plain_ram_page(std::uint32_t page)
{
    return page < 10 && !memory.video_page_flag[page];
}

// While the frame loop redraws the picture in raster order, the plain pages
// that map the displayed bank (0x2000..0x5FFF when bank 1 is shown) are
// flagged as well, so that a store there ahead of the raster still reaches
// the row being drawn; raster_watch_page tells those pages from the screen
// pages proper. The watch follows remapping and ends with the picture.
extern std::array<bool, 16> raster_watch_page;
void watch_displayed_bank(bool on);

// Stores to screen memory, the I/O page and the ROM pages (out of line).
void store_byte_special(std::uint32_t address, std::uint8_t value);
void store_word_split(std::uint32_t address, std::uint32_t w);

// The store of the processor and of every service writing on its behalf.
inline void store_byte(std::uint32_t address, std::uint8_t value)
{
    address &= 0xFFFF;
    if (plain_ram_page(address >> 12)) [[likely]]
        memory.page_table[address >> 12][address & 0xFFF] = value;
    else
        store_byte_special(address, value);
}

// A big-endian word at a wrapped address: one page lookup when both bytes
// fall in the same page of plain RAM, else two stores, high byte first.
inline void store_word_at(std::uint32_t address, std::uint32_t w)
{
    const std::uint32_t page = address >> 12;
    if ((address & 0xFFF) != 0xFFF && plain_ram_page(page)) [[likely]] {
        cell* p = &memory.page_table[page][address & 0xFFF];
        p[0] = (w >> 8) & 0xFF;
        p[1] = w & 0xFF;
        return;
    }
    store_word_split(address, w);
}

// Cartridge area selector 0..4 (anything else acts as 4).
void select_cartridge_area(int selector);
// Remapping entry points called by io_write.
void select_plane(std::uint8_t ora);
void select_monitor_and_cartridge(std::uint8_t ora);
void select_window_bank(std::uint8_t value);
// The initial mapping of start-up.
void set_initial_mapping();
