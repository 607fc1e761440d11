#pragma once
// The MO6 keyboard matrix (64 keys read through port B of the system PIA)
// and the two joysticks of the game PIA, played by the PC keyboard.
#include <cstdint>

// Polls the host keys: the menu keys, the key line of port B and both
// joystick ports. Called at every line start by the frame loop.
void keyboard_sample();
// Port B value with bit 7 replaced by the state of key (value & 0x7E).
std::uint8_t key_lookup(std::uint8_t value);
