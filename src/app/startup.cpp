#include "app/startup.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>
#include <sys/stat.h>

#include "app/crc32.h"
#include "app/files.h"
#include "app/rom_images.h"
#include "cpu/cpu_state.h"
#include "devices/io_registers.h"
#include "memory/pages.h"

std::string banner_text(const std::string &rom_dir)
{
    char resolved[PATH_MAX];
    std::string text = std::string("mo6box ") + MO6_VERSION + " (2026-12-22)\n";
    text += "An emulator of the MO6 home computer\n";
    text += "for Linux and the Allegro library\n";
    text += std::string("ROM images from ") + (realpath(rom_dir.c_str(), resolved) ? resolved : rom_dir.c_str()) + "\n";
    text += "\n\nAide rapide: [ESC] Appel du menu / Activate menu";
    text += "\n             [F9] Menu des Options / Option Menu";
    text += "\n             [F10] Debogueur / Debugger";
    text += "\n\nAppuyez sur une touche / Hit any key!\n";
    return text;
}

void print_banner(const std::string &banner)
{
    std::fputs(banner.c_str(), stdout);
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
        memory.rom_bank[i] = allocate(memory.rom_bank[i], bank_cells, "Failed allocated 16ko ROM\n");
        fill(memory.rom_bank[i], bank_cells, 0xFF);
        if (announce)
            std::printf("Allocated 16ko ROM Bank[%d]\n", i);
    }
    for (int i = 0; i < 8; ++i) {
        memory.ram_bank[i] = allocate(memory.ram_bank[i], bank_cells, "Failed allocated 16ko RAM2\n");
        if (announce)
            std::printf("Allocated 16ko RAM Bank[%d]\n", i);
        fill(memory.ram_bank[i], bank_cells, 0xAA);
    }
    memory.cartridge_bank = allocate(memory.cartridge_bank, bank_cells, "Failed allocated 16ko EXT\n");
    if (announce)
        std::printf("Allocated 16ko Non accessible RAM \n");
    memory.io_page = allocate(memory.io_page, page_cells, "Failed allocated 16ko EXT\n");
    if (announce)
        std::printf("Allocated 4ko Non accessible RAM \n");
    fill(memory.cartridge_bank, bank_cells, 0);
    fill(memory.io_page, page_cells, 0);
    for (int i = 0; i < 2; ++i) {
        memory.monitor_bank[i] = allocate(memory.monitor_bank[i], page_cells, "Failed allocated 8ko MON\n");
        fill(memory.monitor_bank[i], page_cells, 0xFF);
        if (announce)
            std::printf("Allocated 8ko MONITOR Bank[%d]\n", i);
    }
    set_initial_mapping();
    for (std::uint32_t a = 0xA7CC; a <= 0xA7CF; ++a)
        memory.io_page[a & 0xFFF] = 0xFF;
    reset_io_registers();
    std::fflush(stdout);
}

// Destinations of the images, in the order of rom_image_files.
static cell* rom_destination(int index)
{
    return index < 4 ? memory.rom_bank[index] : memory.monitor_bank[index - 4];
}

[[noreturn]] static void missing_rom_image(const char* name)
{
    std::fflush(stdout);
    std::fprintf(stderr, "Manque le fichier :%s\n", name);
    explain_missing_rom_images(stderr);
    std::exit(1);
}

static std::uint32_t image_crc(const cell *bank, std::uint32_t bytes)
{
    std::vector<std::uint8_t> image(bank, bank + bytes);
    return crc32_of(image.data(), bytes);
}

void load_rom_images(const std::string &dir)
{
    for (int i = 0; i < static_cast<int>(rom_image_files.size()); ++i) {
        const RomImageFile &image = rom_image_files[i];
        std::FILE *f = open_regular_file(rom_image_path(dir, image).c_str(), "rb");
        if (!f)
            missing_rom_image(image.name);
        cell *bank = rom_destination(i);
        std::uint32_t k = 0;
        errno = 0;
        for (; k < image.bytes; ++k) {
            const int c = std::fgetc(f);
            if (c == EOF)
                break;
            bank[k] = static_cast<cell>(c);
        }
        for (std::uint32_t rest = k; rest < image.bytes; ++rest)
            bank[rest] = 0xFF;
        const bool longer = k == image.bytes && std::fgetc(f) != EOF;
        const int read_error = std::ferror(f) ? (errno ? errno : EIO) : 0;
        struct stat st {};
        const long long size = fstat(fileno(f), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
        std::fclose(f);
        if (read_error) {
            std::fflush(stdout);
            std::fprintf(stderr, "mo6box: cannot read the ROM image %s\n",
                         file_error(rom_image_path(dir, image), read_error).c_str());
            std::exit(1);
        }
        if (longer) {
            std::fflush(stdout);
            std::fprintf(stderr, "mo6box: warning: %s holds %lld bytes, more than its %u; the rest is not read\n",
                         image.name, size, image.bytes);
        }
        rom_image_crcs[i] = image_crc(bank, image.bytes);
        if (k < image.bytes) {
            std::fflush(stdout);
            std::fprintf(stderr, "mo6box: warning: %s holds %u bytes of %u; the rest reads as FF\n", image.name, k,
                         image.bytes);
        }
    }
}

void patch_monitor()
{
    cell *mon = memory.monitor_bank[0];
    mon[0x34C] = 0x7E; // JMP $F3B2 over the monitor's own tape set-up
    mon[0x34D] = 0xF3;
    mon[0x34E] = 0xB2;
    mon[0x3FD] = 0x02; // cassette trap, then RTS
    mon[0x3FE] = 0x39;
}

void build_tables()
{
    build_dispatch_tables();
}
