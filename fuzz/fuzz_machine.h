#pragma once
// What every fuzz target over the machine needs: the null host, the banks
// re-initialised for each input so that one input cannot steer the next, and
// the input written to a file for the readers that take a file name (the run
// script starts every target in a scratch directory of its own).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"
#include "app/host.h"

inline void fuzz_fresh_machine()
{
    static bool tables_built = false;
    if (!tables_built) {
        use_null_host();
        build_tables();
        tables_built = true;
    }
    allocate_banks(false);
}

inline void fuzz_check(bool ok)
{
    if (!ok)
        std::abort();
}

inline void fuzz_write_file(const char* name, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(name, "wb");
    fuzz_check(f != nullptr);
    fuzz_check(std::fwrite(data, 1, size, f) == size);
    fuzz_check(std::fclose(f) == 0);
}
