#pragma once
// The snapshot's sections as the loader's table holds them, and the writer
// and reader of their fields. Each row names the format version that added
// it: a file of an earlier version lacks the rows added since, loads all the
// same, and the subsystems of those rows are set to their defaults.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

// Little-endian fields appended to a byte vector.
struct SnapshotWriter {
    std::vector<std::uint8_t>& out;
    void u8(std::uint32_t v) { out.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v) { u8(v), u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v), u16(v >> 16); }
    void u64(std::uint64_t v) { u32(static_cast<std::uint32_t>(v)), u32(static_cast<std::uint32_t>(v >> 32)); }
    void bytes(const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); }
    void text(const std::string& s)
    {
        u16(static_cast<std::uint32_t>(s.size()));
        bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
    void cells(const std::uint32_t* c, std::size_t n)
    {
        std::uint8_t buffer[4096];
        for (std::size_t done = 0; done < n; done += sizeof buffer) {
            const std::size_t k = std::min(n - done, sizeof buffer);
            for (std::size_t i = 0; i < k; ++i)
                buffer[i] = static_cast<std::uint8_t>(c[done + i]);
            out.insert(out.end(), buffer, buffer + k);
        }
    }
};

// Reads fields from one section; any read past its end, or a value out of
// range, marks the whole section bad and later reads return 0.
struct SnapshotReader {
    const std::uint8_t* p;
    std::size_t left;
    bool bad = false;
    bool take(std::size_t n)
    {
        if (bad || n > left) {
            bad = true;
            return false;
        }
        left -= n;
        return true;
    }
    std::uint32_t u8()
    {
        if (!take(1))
            return 0;
        return *p++;
    }
    std::uint32_t u16() { const std::uint32_t lo = u8(); return lo | u8() << 8; }
    std::uint32_t u32() { const std::uint32_t lo = u16(); return lo | u16() << 16; }
    std::uint64_t u64() { const std::uint64_t lo = u32(); return lo | std::uint64_t{u32()} << 32; }
    // A value that must stay below limit.
    std::uint32_t below(std::uint32_t limit, std::uint32_t v)
    {
        if (v >= limit)
            bad = true;
        return v < limit ? v : 0;
    }
    const std::uint8_t* bytes(std::size_t n)
    {
        const std::uint8_t* at = p;
        if (!take(n))
            return nullptr;
        p += n;
        return at;
    }
    void copy(std::uint8_t* to, std::size_t n)
    {
        if (const std::uint8_t* from = bytes(n))
            std::memcpy(to, from, n);
    }
    std::string text()
    {
        const std::uint32_t n = u16();
        const std::uint8_t* from = bytes(n);
        return from ? std::string(reinterpret_cast<const char*>(from), n) : std::string();
    }
};

struct SnapshotSection {
    const char* name;
    std::uint32_t since;               // the format version that added it
    void (*write)(SnapshotWriter&);    // the subsystem's state as it stands
    void (*read)(SnapshotReader&);     // into a staged copy: the machine is not touched yet
    void (*apply)();                   // the staged copy into the machine, once the whole file is good
    void (*absent)();                  // the subsystem's default, for files older than the row
};
using SnapshotTable = std::span<const SnapshotSection>;

// The program's own table, at snapshot_version.
SnapshotTable snapshot_sections();

// capture_snapshot and restore_snapshot over any table, for a program of
// format version `version`: the writer leaves out the rows added after it;
// the loader refuses a file of a later version, and of its own files and
// older ones refuses those lacking a row they should hold.
void capture_with(SnapshotTable table, std::uint32_t version, std::vector<std::uint8_t>& out,
                  bool with_media = true, bool sealed = true);
bool restore_with(SnapshotTable table, std::uint32_t version, const std::vector<std::uint8_t>& bytes,
                  std::string& error, bool sealed = true);
