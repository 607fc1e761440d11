// Tape (K7) and cartridge (M5) images for the free firmware.
//
// A K7 image is the bit stream the firmware's LOAD reads through the
// monitor's tape bit routine, most significant bit first. It is a row of
// blocks, each
//     16 x $01 (leader), $3C $5A (synchronisation), type, number, length n,
//     n data bytes, checksum
// where the checksum makes the sum of type, number, length, data and
// checksum 0 modulo 256. Block 0 is the header (type $00, the name), blocks
// 1..k carry data (type $01: a big-endian load address, then up to 250
// bytes) and the last one ends the program (type $FF: the start address).
// The firmware loads programs into 0x2400..0x9FFF only, so a program outside
// that range is refused here rather than at LOAD time.
//
// An M5 image is the 8192 bytes of the cartridge area 0xB000..0xCFFF.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "output.h"

namespace {

constexpr std::uint32_t program_first = 0x2400, program_end = 0xA000;
constexpr std::uint32_t cartridge_first = 0xB000, cartridge_end = 0xD000;
constexpr std::size_t leader_bytes = 16, record_bytes = 250, name_bytes = 16;
constexpr std::uint8_t leader = 0x01, sync_high = 0x3C, sync_low = 0x5A;
constexpr std::uint8_t block_header = 0x00, block_data = 0x01, block_end = 0xFF;

std::string address_text(std::uint32_t address)
{
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", address);
    return text;
}

// The first assembled byte outside [first, end), if any.
bool outside(const Assembly& assembly, std::uint32_t first, std::uint32_t end, std::uint32_t& where)
{
    for (const AddressRange& r : assembly.ranges)
        if (r.begin < first || r.end > end) {
            where = r.begin < first ? r.begin : std::max(r.begin, end);
            return true;
        }
    return false;
}

void append_block(std::string& tape, std::uint8_t type, std::uint8_t number,
                  const std::vector<std::uint8_t>& data)
{
    tape.append(leader_bytes, static_cast<char>(leader));
    tape += static_cast<char>(sync_high);
    tape += static_cast<char>(sync_low);
    unsigned sum = type + number + static_cast<unsigned>(data.size());
    tape += static_cast<char>(type);
    tape += static_cast<char>(number);
    tape += static_cast<char>(data.size());
    for (std::uint8_t b : data) {
        tape += static_cast<char>(b);
        sum += b;
    }
    tape += static_cast<char>(-sum & 0xFF);
}

// The tape name: the output file's name without its extension, in capitals,
// printable characters only.
std::vector<std::uint8_t> tape_name(const std::string& output)
{
    std::vector<std::uint8_t> name;
    for (char c : std::filesystem::path(output).stem().string())
        if (c > 0x20 && c < 0x7F && name.size() < name_bytes)
            name.push_back(static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(c))));
    if (name.empty())
        name = {'P', 'R', 'O', 'G', 'R', 'A', 'M'};
    return name;
}

} // namespace

bool write_k7(const Assembly& assembly, const OutputOptions& options, std::string& data, std::string& error)
{
    if (assembly.ranges.empty()) {
        error = "nothing was assembled";
        return false;
    }
    std::uint32_t where;
    if (outside(assembly, program_first, program_end, where)) {
        error = "byte at " + address_text(where) + " lies outside " + address_text(program_first) +
                ".." + address_text(program_end - 1) + ", where the firmware loads programs";
        return false;
    }
    std::vector<std::vector<std::uint8_t>> records;
    for (const AddressRange& r : assembly.ranges)
        for (std::uint32_t a = r.begin; a < r.end; a += record_bytes) {
            const std::uint32_t n = std::min<std::uint32_t>(record_bytes, r.end - a);
            std::vector<std::uint8_t> record = {static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a)};
            record.insert(record.end(), assembly.bytes.begin() + a, assembly.bytes.begin() + a + n);
            records.push_back(std::move(record));
        }
    // Block numbers are one byte: the header, the records, the end block.
    if (records.size() + 2 > 256) {
        error = "too many blocks for one tape program";
        return false;
    }
    const std::uint16_t start = assembly.start ? *assembly.start : static_cast<std::uint16_t>(assembly.ranges.front().begin);
    data.clear();
    append_block(data, block_header, 0, tape_name(options.output));
    std::uint8_t number = 1;
    for (const auto& record : records)
        append_block(data, block_data, number++, record);
    append_block(data, block_end, number, {static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(start)});
    return true;
}

bool write_m5(const Assembly& assembly, const OutputOptions& options, std::string& data, std::string& error)
{
    if (assembly.ranges.empty()) {
        error = "nothing was assembled";
        return false;
    }
    std::uint32_t where;
    if (outside(assembly, cartridge_first, cartridge_end, where)) {
        error = "byte at " + address_text(where) + " lies outside the cartridge " +
                address_text(cartridge_first) + ".." + address_text(cartridge_end - 1);
        return false;
    }
    data.assign(cartridge_end - cartridge_first, static_cast<char>(options.fill));
    for (std::uint32_t a = cartridge_first; a < cartridge_end; ++a)
        if (assembly.used[a])
            data[a - cartridge_first] = static_cast<char>(assembly.bytes[a]);
    return true;
}
