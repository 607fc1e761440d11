#include "output.h"

#include <cstdio>

namespace {

const OutputFormat formats[] = {
    {"--bin", "raw binary image of --base/--size, gaps filled with --fill", write_binary},
    {"--s19", "Motorola S-records (S1 data records, S9 with END's address)", write_srecords},
    {"--hex", "Intel HEX (00 data records, the 01 end record carries END's address)", write_intel_hex},
    {"--list", "listing: address, bytes and source line, then the symbols", write_listing},
    {"--k7", "tape image for the free firmware's LOAD (program in $2400..$9FFF)", write_k7},
    {"--m5", "cartridge image of $B000..$CFFF (8192 bytes, gaps filled with --fill)", write_m5},
    {"--symbols", "the names for mo6box --symbols: \"ADDR name\", \"ADDR name EQU\"", write_symbols},
};

std::string hex_text(const char* format, unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

const std::span<const OutputFormat> output_formats{formats};

bool image_window(const Assembly& assembly, const OutputOptions& options, std::uint32_t& base,
                  std::uint32_t& size, std::string& error)
{
    if (assembly.ranges.empty() && !(options.base && options.size)) {
        error = "nothing was assembled";
        return false;
    }
    base = options.base ? *options.base : assembly.ranges.front().begin;
    const std::uint32_t end = options.size ? base + *options.size : assembly.ranges.back().end;
    if (base > 0xFFFF || end > 0x10000 || end < base) {
        error = "image " + hex_text("$%04X", base) + " + " + std::to_string(end - base) +
                " bytes does not fit in 64 KB";
        return false;
    }
    for (const AddressRange& r : assembly.ranges)
        if (r.begin < base || r.end > end) {
            const std::uint32_t outside = r.begin < base ? r.begin : std::max(r.begin, end);
            error = "byte at " + hex_text("$%04X", outside) + " lies outside the image " +
                    hex_text("$%04X", base) + ".." + hex_text("$%04X", end - 1);
            return false;
        }
    size = end - base;
    return true;
}

bool write_binary(const Assembly& assembly, const OutputOptions& options, std::string& data, std::string& error)
{
    std::uint32_t base, size;
    if (!image_window(assembly, options, base, size, error))
        return false;
    data.assign(size, static_cast<char>(options.fill));
    for (std::uint32_t k = 0; k < size; ++k)
        if (assembly.used[base + k])
            data[k] = static_cast<char>(assembly.bytes[base + k]);
    return true;
}

std::string srecord(char type, std::uint16_t address, const std::uint8_t* bytes, std::size_t length)
{
    const unsigned count = static_cast<unsigned>(length) + 3;
    unsigned sum = count + (address >> 8) + (address & 0xFF);
    std::string line = std::string("S") + type + hex_text("%02X", count) + hex_text("%04X", address);
    for (std::size_t k = 0; k < length; ++k) {
        line += hex_text("%02X", bytes[k]);
        sum += bytes[k];
    }
    return line + hex_text("%02X", ~sum & 0xFF) + "\n";
}

bool write_srecords(const Assembly& assembly, const OutputOptions&, std::string& data, std::string&)
{
    static constexpr std::uint8_t header[] = {'m', 'o', '6', 'a', 's', 'm'};
    data = srecord('0', 0, header, sizeof header);
    for (const AddressRange& r : assembly.ranges)
        for (std::uint32_t a = r.begin; a < r.end; a += 16) {
            const std::uint32_t n = std::min<std::uint32_t>(16, r.end - a);
            data += srecord('1', static_cast<std::uint16_t>(a), &assembly.bytes[a], n);
        }
    data += srecord('9', assembly.start.value_or(0), nullptr, 0);
    return true;
}

std::string intel_hex_record(std::uint8_t type, std::uint16_t address, const std::uint8_t* bytes, std::size_t length)
{
    unsigned sum = static_cast<unsigned>(length) + (address >> 8) + (address & 0xFF) + type;
    std::string line(1, ':');
    line += hex_text("%02X", static_cast<unsigned>(length));
    line += hex_text("%04X", address);
    line += hex_text("%02X", type);
    for (std::size_t k = 0; k < length; ++k) {
        line += hex_text("%02X", bytes[k]);
        sum += bytes[k];
    }
    return line + hex_text("%02X", -sum & 0xFF) + "\n";
}

// The 8-bit form of the format: 16-bit addresses need no segment records,
// and the end record's address field, zero without END's operand, gives
// the start as loaders of 8-bit systems read it.
bool write_intel_hex(const Assembly& assembly, const OutputOptions&, std::string& data, std::string&)
{
    data.clear();
    for (const AddressRange& r : assembly.ranges)
        for (std::uint32_t a = r.begin; a < r.end; a += 16) {
            const std::uint32_t n = std::min<std::uint32_t>(16, r.end - a);
            data += intel_hex_record(0x00, static_cast<std::uint16_t>(a), &assembly.bytes[a], n);
        }
    data += intel_hex_record(0x01, assembly.start.value_or(0), nullptr, 0);
    return true;
}

bool write_listing(const Assembly& assembly, const OutputOptions&, std::string& data, std::string&)
{
    constexpr std::size_t per_row = 5;
    char row[64];
    const std::string* file = nullptr;
    for (const ListingLine& line : assembly.listing) {
        // Included files are announced, since their line numbers start again.
        if (file && *file != line.file)
            data += "       (" + line.file + ")\n";
        file = &line.file;
        std::string field;
        if (line.value)
            field = hex_text("=%04X", static_cast<unsigned>(*line.value) & 0xFFFF);
        else if (line.show_address || !line.bytes.empty())
            field = hex_text("%04X", line.address & 0xFFFF);
        std::string bytes;
        for (std::size_t k = 0; k < line.bytes.size() && k < per_row; ++k)
            bytes += hex_text(k ? " %02X" : "%02X", line.bytes[k]);
        std::snprintf(row, sizeof row, "%5d  %-5s  %-14s  ", line.line, field.c_str(), bytes.c_str());
        std::string text = row + line.text;
        text.erase(text.find_last_not_of(' ') + 1);
        data += text + "\n";
        // Long data continues below, five bytes a row.
        for (std::size_t k = per_row; k < line.bytes.size(); k += per_row) {
            bytes.clear();
            for (std::size_t j = k; j < line.bytes.size() && j < k + per_row; ++j)
                bytes += hex_text(j > k ? " %02X" : "%02X", line.bytes[j]);
            std::snprintf(row, sizeof row, "%5s  %04X   %s\n", "",
                          static_cast<unsigned>(line.address + k) & 0xFFFF, bytes.c_str());
            data += row;
        }
    }
    if (!assembly.symbols.empty()) {
        data += "\nSymbols\n";
        for (const auto& [name, value] : assembly.symbols)
            data += hex_text("%04X  ", static_cast<unsigned>(value) & 0xFFFF) + name + "\n";
    }
    return true;
}
