#include "devices/keyboard.h"

void keyboard_sample() {}
std::uint8_t key_lookup(std::uint8_t value) { return static_cast<std::uint8_t>(value | 0x80); }
