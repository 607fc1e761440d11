#pragma once
// Rendering of the emulated screen into the PC surfaces: 200 rows of 40 byte
// positions, each turned into pixels by the display mode from its form and
// colour bytes.
#include <cstdint>

// Re-renders byte position index (0..8191; positions above 7999 show nothing).
void render_position(std::uint32_t index);
