#include "devices/memo5.h"

#include <utility>

#include "devices/cassette.h"
#include "memory/pages.h"

CartridgeState cartridge;

void insert_cartridge_image(const std::uint8_t* bytes, std::size_t size, std::string name)
{
    for (int i = 0; i < memo5_size; ++i)
        memory.cartridge_bank[i] = static_cast<cell>(static_cast<std::size_t>(i) < size ? bytes[i] : 0xFF);
    cartridge.loaded = true;
    cartridge.name = std::move(name);
    ++media_changes;
}

void remove_cartridge()
{
    if (!cartridge.loaded)
        return;
    for (int i = 0; i < memo5_size; ++i)
        memory.cartridge_bank[i] = 0;
    cartridge.loaded = false;
    cartridge.name.clear();
    ++media_changes;
}
