#include "memory/io_registers.h"

#include "memory/pages.h"

Pia system_pia{};
Pia game_pia{};
std::uint8_t a7cb_value = 0;
std::uint8_t a7e6_value = 0;

void reset_io_registers()
{
    system_pia = Pia{};
    system_pia.DDRA = 0xFF;
    game_pia = Pia{};
    a7cb_value = 0;
    a7e6_value = 0;
}

std::uint8_t io_read(std::uint32_t address)
{
    return static_cast<std::uint8_t>(io_page[address & 0xFFF]);
}

void io_write(std::uint32_t, std::uint8_t)
{
    // The register decoding lives with the running machine.
}
