#pragma once
// The fixed 6809 workload of the processor benchmarks: a machine with no
// files, the program loaded at 0x1000 and PC there. The workload touches RAM
// only; with no page flagged as screen memory its stores take store_byte's
// plain RAM path, so the figures are the processor's alone.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/startup.h"
#include "cpu/cpu_state.h"
#include "memory/pages.h"
#include "app/host.h"

constexpr std::uint32_t workload_address = 0x1000;

// False (with a message naming `who`) when the file cannot be read.
inline bool load_workload(const char* path, const char* who)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> program{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in || program.empty() || program.size() > 0x1000) {
        std::fprintf(stderr, "%s: cannot read the workload %s\n", who, path);
        return false;
    }
    use_null_host();
    allocate_banks(false);
    build_tables();
    memory.video_page_flag.fill(false);
    for (std::size_t i = 0; i < program.size(); ++i)
        cell_at(workload_address + static_cast<std::uint32_t>(i)) = static_cast<std::uint8_t>(program[i]);
    cpu_state.PC = workload_address;
    return true;
}
