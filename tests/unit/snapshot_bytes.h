// A snapshot file's bytes as the loader's tests take them apart: its little-
// endian fields, its sections, and the checksum sealed again after a change,
// so that the change itself is what the loader meets.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t snapshot_header_size = 24;

inline std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

inline void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void reseal(Bytes& b)
{
    put32(b, b.size() - 4, static_cast<std::uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size() - 4))));
}

// The directory entry of the named section (name, length, then its bytes);
// b.size() when there is none.
inline std::size_t find_section(const Bytes& b, const char* name)
{
    for (std::size_t at = snapshot_header_size; at + 12 <= b.size() - 4; at += 12 + le32(b, at + 8))
        if (std::strncmp(reinterpret_cast<const char*>(&b[at]), name, 8) == 0)
            return at;
    return b.size();
}

// The file without the named section and sealed again, for comparing what
// a machine holds: the picture a snapshot carries is what the raster drew,
// which a machine loaded from the same file redraws from its memory.
inline Bytes without_section(Bytes b, const char* name)
{
    const std::size_t at = find_section(b, name);
    if (at < b.size()) {
        b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 12 + le32(b, at + 8)));
        reseal(b);
    }
    return b;
}
