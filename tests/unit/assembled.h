#pragma once
// Test fixtures written in 6809 assembly instead of hex: the bytes mo6asm
// assembles from `source` at `origin` (the source needs no ORG). A source
// that does not assemble fails the calling test and gives no bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assembler.h"

inline std::vector<std::uint8_t> assemble_code(const std::string& source, std::uint16_t origin)
{
    const Assembly a = assemble_source(" ORG " + std::to_string(origin) + "\n" + source, "fixture.asm");
    for (const std::string& error : a.errors)
        ADD_FAILURE() << error;
    if (!a.ok() || a.ranges.empty())
        return {};
    return {a.bytes.begin() + origin, a.bytes.begin() + a.ranges.back().end};
}
