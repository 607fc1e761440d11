#pragma once
// An independent reader of Motorola S-records for the tests: it checks every
// record's count and checksum and collects the S1 data by address.
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct SRecordFile {
    std::map<std::uint32_t, std::uint8_t> data;
    int start = -1;       // the S9 address
    bool checksums_ok = true;
    int records = 0;
};

inline SRecordFile parse_srecords(const std::string& text)
{
    SRecordFile file;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 4 || line[0] != 'S')
            continue;
        ++file.records;
        std::vector<unsigned> bytes;
        for (std::size_t k = 2; k + 1 < line.size(); k += 2)
            bytes.push_back(static_cast<unsigned>(std::stoul(line.substr(k, 2), nullptr, 16)));
        unsigned sum = 0;
        for (unsigned b : bytes)
            sum += b;
        if (bytes.empty() || bytes[0] != bytes.size() - 1 || (sum & 0xFF) != 0xFF)
            file.checksums_ok = false;
        if (bytes.size() < 4)
            continue;
        const std::uint32_t address = bytes[1] << 8 | bytes[2];
        if (line[1] == '1')
            for (std::size_t k = 3; k + 1 < bytes.size(); ++k)
                file.data[address + static_cast<std::uint32_t>(k - 3)] = static_cast<std::uint8_t>(bytes[k]);
        if (line[1] == '9')
            file.start = static_cast<int>(address);
    }
    return file;
}
