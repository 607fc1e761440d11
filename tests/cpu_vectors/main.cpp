// cpu_vectors FILE...: runs single-instruction 6809 vectors (JSON Lines,
// see tests/data/cpu-vectors/FORMAT.md) through the emulator's processor and
// memory paths. Each vector loads registers and memory, executes exactly one
// instruction and compares registers, CC under the vector's mask (all eight
// bits, or the flags a measured table recorded), the listed memory and the
// cycle count. Every vector of a file runs: none is excluded. Prints the
// first failures in full and ends with "N passed, M failed"; the exit status
// is 0 only when none failed.
#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "json.h"
#include "memory/pages.h"
#include "app/host.h"

namespace {

constexpr int failures_shown = 10;

struct Registers {
    std::uint32_t pc, a, b, dp, x, y, u, s, cc;
};

constexpr const char* register_names[] = {"pc", "a", "b", "dp", "x", "y", "u", "s", "cc"};

bool read_number(const Json& object, const char* key, std::uint32_t& out, std::uint32_t limit)
{
    const Json* v = object.find(key);
    if (!v || v->kind != Json::Kind::Number || v->number < 0 || v->number > limit)
        return false;
    out = static_cast<std::uint32_t>(v->number);
    return true;
}

bool read_registers(const Json& state, Registers& r)
{
    return read_number(state, "pc", r.pc, 0xFFFF) && read_number(state, "a", r.a, 0xFF) &&
           read_number(state, "b", r.b, 0xFF) && read_number(state, "dp", r.dp, 0xFF) &&
           read_number(state, "x", r.x, 0xFFFF) && read_number(state, "y", r.y, 0xFFFF) &&
           read_number(state, "u", r.u, 0xFFFF) && read_number(state, "s", r.s, 0xFFFF) &&
           read_number(state, "cc", r.cc, 0xFF);
}

struct MemoryByte {
    std::uint32_t address, value;
};

bool read_ram(const Json& state, std::vector<MemoryByte>& out)
{
    const Json* ram = state.find("ram");
    if (!ram || ram->kind != Json::Kind::Array)
        return false;
    for (const Json& pair : ram->items) {
        if (pair.kind != Json::Kind::Array || pair.items.size() != 2)
            return false;
        const Json& a = pair.items[0];
        const Json& v = pair.items[1];
        if (a.kind != Json::Kind::Number || v.kind != Json::Kind::Number || a.number < 0 ||
            a.number > 0xFFFF || v.number < 0 || v.number > 0xFF)
            return false;
        out.push_back({static_cast<std::uint32_t>(a.number), static_cast<std::uint32_t>(v.number)});
    }
    return true;
}

struct Vector {
    std::string name;
    Registers initial, final;
    std::vector<MemoryByte> initial_ram, final_ram;
    std::uint32_t cycles, cc_mask;
};

bool read_vector(const Json& line, Vector& v)
{
    const Json* name = line.find("name");
    const Json* initial = line.find("initial");
    const Json* final = line.find("final");
    if (!name || name->kind != Json::Kind::String || !initial || !final)
        return false;
    v.name = name->text;
    return read_registers(*initial, v.initial) && read_registers(*final, v.final) &&
           read_ram(*initial, v.initial_ram) && read_ram(*final, v.final_ram) &&
           read_number(line, "cycles", v.cycles, 1000) && read_number(line, "cc_mask", v.cc_mask, 0xFF);
}

// Every address is RAM: the sixteen pages show the first four RAM banks and
// no page is screen memory. Stores go through store_byte as in the machine;
// the vectors keep them below 0xA000 and never read the I/O window.
void map_all_ram()
{
    for (std::uint32_t page = 0; page < 16; ++page)
        memory.page_table[page] = memory.ram_bank[page / 4] + (page % 4) * page_cells;
    memory.video_page_flag.fill(false);
}

Registers current_registers()
{
    pack_cc();
    const CpuState& c = cpu_state;
    return {c.PC, c.A, c.B, c.DP, c.X, c.Y, c.U, c.S, c.CC};
}

void print_registers(const char* label, const Registers& r, std::uint32_t cycles)
{
    std::printf("  %s pc=%04X a=%02X b=%02X dp=%02X x=%04X y=%04X u=%04X s=%04X cc=%02X cycles=%u\n", label,
                r.pc, r.a, r.b, r.dp, r.x, r.y, r.u, r.s, r.cc, cycles);
}

// Runs one vector; prints it when it fails and `show` is set.
bool run_vector(const Vector& v, bool show)
{
    for (const MemoryByte& m : v.initial_ram)
        cell_at(m.address) = m.value;
    CpuState& c = cpu_state;
    c.PC = v.initial.pc;
    c.A = v.initial.a;
    c.B = v.initial.b;
    c.DP = v.initial.dp;
    c.X = v.initial.x;
    c.Y = v.initial.y;
    c.U = v.initial.u;
    c.S = v.initial.s;
    unpack_cc(v.initial.cc);
    frame_cycles = 0;
    execute_instruction();

    const Registers got = current_registers();
    const std::uint32_t expected_fields[] = {v.final.pc, v.final.a, v.final.b, v.final.dp, v.final.x,
                                             v.final.y,  v.final.u, v.final.s, v.final.cc};
    const std::uint32_t got_fields[] = {got.pc, got.a, got.b, got.dp, got.x, got.y, got.u, got.s, got.cc};
    bool ok = frame_cycles == v.cycles;
    for (int i = 0; i < 8; ++i)
        ok &= expected_fields[i] == got_fields[i];
    ok &= ((got.cc ^ v.final.cc) & v.cc_mask) == 0;
    for (const MemoryByte& m : v.final_ram)
        ok &= (cell_at(m.address) & 0xFF) == m.value;
    if (ok || !show)
        return ok;

    std::printf("FAIL %s\n", v.name.c_str());
    print_registers("expected", v.final, v.cycles);
    print_registers("got     ", got, frame_cycles);
    for (int i = 0; i < 9; ++i) {
        const std::uint32_t mask = i == 8 ? v.cc_mask : 0xFFFFFFFF;
        if ((expected_fields[i] ^ got_fields[i]) & mask)
            std::printf("  %s differs%s\n", register_names[i], i == 8 ? " (under cc_mask)" : "");
    }
    if (frame_cycles != v.cycles)
        std::printf("  cycles differ\n");
    for (const MemoryByte& m : v.final_ram) {
        const std::uint32_t have = cell_at(m.address) & 0xFF;
        if (have != m.value)
            std::printf("  ram %04X: expected %02X got %02X\n", m.address, m.value, have);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: cpu_vectors FILE...\n");
        return 2;
    }
    use_null_host();
    allocate_banks(false);
    build_tables();
    map_all_ram();

    long passed = 0, failed = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i]);
        if (!in) {
            std::printf("%s: cannot open\n", argv[i]);
            ++failed;
            continue;
        }
        std::string line;
        long number = 0, vectors = 0;
        while (std::getline(in, line)) {
            ++number;
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            const std::optional<Json> json = parse_json(line);
            Vector v;
            if (!json || !read_vector(*json, v)) {
                if (failed < failures_shown)
                    std::printf("%s:%ld: not a vector\n", argv[i], number);
                ++failed;
                continue;
            }
            ++vectors;
            if (run_vector(v, failed < failures_shown))
                ++passed;
            else
                ++failed;
        }
        // An empty or truncated-to-nothing file must not pass as "0 failed".
        if (vectors == 0) {
            std::printf("%s: no vector\n", argv[i]);
            ++failed;
        }
    }
    if (failed > failures_shown)
        std::printf("(%ld more failures not shown)\n", failed - failures_shown);
    std::printf("%ld passed, %ld failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
