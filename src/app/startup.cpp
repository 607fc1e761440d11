#include "app/startup.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <sys/stat.h>

#include "app/crc32.h"
#include "app/files.h"
#include "app/options.h"
#include "app/rom_images.h"
#include "machine.h"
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

static bool announcing = false;

// A line of the banks' allocation; out of memory, the run ends there.
static void report_bank(const char* line, bool failed)
{
    if (announcing || failed)
        std::printf("%s", line);
    if (failed) {
        std::fflush(stdout);
        std::exit(1);
    }
}

void allocate_banks(bool announce)
{
    announcing = announce;
    machine_allocate_banks(report_bank);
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
    // The French line is the one scripts have always matched.
    std::fprintf(stderr, menus_in_english() ? "Missing file: %s\n" : "Manque le fichier :%s\n", name);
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
