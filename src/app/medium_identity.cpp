#include "app/medium_identity.h"

#include <vector>

#include "devices/cassette.h"
#include "devices/memo5.h"
#include "memory/pages.h"

std::string medium_identity(std::string_view base_name, std::span<const std::uint8_t> content)
{
    std::string name;
    bool gap = false;
    for (const char c : base_name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_';
        if (!kept) {
            gap = true;
            continue;
        }
        if (name.size() + (gap && !name.empty()) >= medium_identity_name_size)
            break;
        if (gap && !name.empty())
            name += '_';
        name += c;
        gap = false;
    }
    if (name.empty())
        name = "medium";
    // FNV-1a over 64 bits, folded to 32: the same content on every host.
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t byte : content)
        hash = (hash ^ byte) * 1099511628211ull;
    const auto folded = static_cast<std::uint32_t>(hash ^ (hash >> 32));
    static constexpr char digits[] = "0123456789abcdef";
    name += '-';
    for (int shift = 28; shift >= 0; shift -= 4)
        name += digits[(folded >> shift) & 0xF];
    return name;
}

std::string inserted_medium_identity()
{
    if (cartridge.loaded) {
        std::vector<std::uint8_t> image(memo5_size);
        for (int i = 0; i < memo5_size; ++i)
            image[i] = static_cast<std::uint8_t>(memory.cartridge_bank[i]);
        return medium_identity(cartridge.name, image);
    }
    if (tape.inserted)
        return medium_identity(tape.name, tape.image);
    return "mo6box";
}
