#include "core/startup.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <sys/stat.h>

#include "cpu/cpu_state.h"
#include "cpu/instructions.h"
#include "debugger/disassembler.h"
#include "memory/io_registers.h"
#include "memory/pages.h"

void print_banner()
{
    std::printf("mo6box %s (%s)\n", MO6_VERSION, "2026-12-22");
    std::printf("An emulator of the MO6 home computer\n");
    std::printf("for Linux and the Allegro library\n");
    std::printf("\n\nAide rapide: [ESC] Appel du menu / Activate menu");
    std::printf("\n             [F9] Menu des Options / Option Menu");
    std::printf("\n             [F10] Debogueur / Debugger");
    std::printf("\n\nAppuyez sur une touche / Hit any key!\n");
    std::fflush(stdout);
}

// Banks are allocated on the first call only; later calls re-initialise them.
static cell *allocate(cell *existing, std::uint32_t cells, const char *failure)
{
    if (existing)
        return existing;
    cell *bank = new (std::nothrow) cell[cells];
    if (!bank) {
        std::printf("%s", failure);
        std::fflush(stdout);
        std::exit(1);
    }
    return bank;
}

static void fill(cell *bank, std::uint32_t cells, cell value)
{
    for (std::uint32_t i = 0; i < cells; ++i)
        bank[i] = value;
}

void allocate_banks(bool announce)
{
    for (int i = 0; i < 4; ++i) {
        rom_bank[i] = allocate(rom_bank[i], bank_cells, "Failed allocated 16ko ROM\n");
        fill(rom_bank[i], bank_cells, 0xFF);
        if (announce)
            std::printf("Allocated 16ko ROM Bank[%d]\n", i);
    }
    for (int i = 0; i < 8; ++i) {
        ram_bank[i] = allocate(ram_bank[i], bank_cells, "Failed allocated 16ko RAM2\n");
        if (announce)
            std::printf("Allocated 16ko RAM Bank[%d]\n", i);
        fill(ram_bank[i], bank_cells, 0xAA);
    }
    cartridge_bank = allocate(cartridge_bank, bank_cells, "Failed allocated 16ko EXT\n");
    if (announce)
        std::printf("Allocated 16ko Non accessible RAM \n");
    io_page = allocate(io_page, page_cells, "Failed allocated 16ko EXT\n");
    if (announce)
        std::printf("Allocated 4ko Non accessible RAM \n");
    fill(cartridge_bank, bank_cells, 0);
    fill(io_page, page_cells, 0);
    for (int i = 0; i < 2; ++i) {
        monitor_bank[i] = allocate(monitor_bank[i], page_cells, "Failed allocated 8ko MON\n");
        fill(monitor_bank[i], page_cells, 0xFF);
        if (announce)
            std::printf("Allocated 8ko MONITOR Bank[%d]\n", i);
    }
    set_initial_mapping();
    for (std::uint32_t a = 0xA7CC; a <= 0xA7CF; ++a)
        io_page[a & 0xFFF] = 0xFF;
    reset_io_registers();
    std::fflush(stdout);
}

struct RomImage {
    const char *name;
    std::uint32_t bytes;
    cell *(*destination)();
};

static const RomImage rom_images[] = {
    {"b128.bin", 16384, [] { return rom_bank[0]; }},     {"extramon.bin", 16384, [] { return rom_bank[1]; }},
    {"b01.bin", 12288, [] { return rom_bank[2]; }},      {"prefs.bin", 12288, [] { return rom_bank[3]; }},
    {"mon_0.bin", 4096, [] { return monitor_bank[0]; }}, {"mon_1.bin", 4096, [] { return monitor_bank[1]; }},
};

void load_rom_images(const std::string &dir)
{
    for (const RomImage &image : rom_images) {
        const std::string path = dir.empty() || dir == "." ? image.name : dir + "/" + image.name;
        struct stat st {
        };
        const bool directory = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        std::FILE *f = directory ? nullptr : std::fopen(path.c_str(), "rb");
        if (!f) {
            std::fflush(stdout);
            std::fprintf(stderr, "Manque le fichier :%s", image.name);
            std::exit(1);
        }
        cell *bank = image.destination();
        for (std::uint32_t k = 0; k < image.bytes; ++k) {
            const int c = std::fgetc(f);
            bank[k] = c == EOF ? 0xFF : static_cast<cell>(c);
        }
        std::fclose(f);
    }
}

void patch_monitor()
{
    cell *mon = monitor_bank[0];
    mon[0x34C] = 0x7E; // JMP $F3B2 over the monitor's own tape set-up
    mon[0x34D] = 0xF3;
    mon[0x34E] = 0xB2;
    mon[0x3FD] = 0x02; // cassette trap, then RTS
    mon[0x3FE] = 0x39;
}

void build_tables()
{
    build_dispatch_tables();
    build_indexed_table();
    build_mnemonic_table();
}
