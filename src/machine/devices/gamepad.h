#pragma once
// Real gamepads playing the MO6's two joysticks, beside the keypad keys: a
// pad's sticks give the four direction lines, its buttons the fire line.
// Each MO6 joystick is bound to one host pad (joystick 0 to the first, 1 to
// the second by default), to the sticks that steer it (the first stick and
// the pad's last one, which is the cross pad on most pads whose first stick
// is analogue) and to the buttons that fire (the first).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct GamepadBinding {
    int pad;              // host gamepad 0 or 1; -1 none
    std::uint8_t sticks;  // bit n: stick n steers
    bool last_stick;      // the pad's last stick steers too, whatever its number
    std::uint32_t fire;   // bit n: button n fires
};

extern std::array<GamepadBinding, 2> gamepad_bindings;

// How far a stick must lean, of 128, to press a direction.
constexpr int gamepad_threshold = 64;

// Sets one field of a joystick's binding from the settings file:
//   pad = 0 | 1 | none          sticks = 0, 2, last | none
//   fire = 0, 1, ... | none     (buttons 0..31)
// False (nothing changed) on an unknown joystick, field or value.
bool gamepad_bind(int joystick, std::string_view field, std::string_view value);
void gamepad_reset_defaults();
// The field as gamepad_bind reads it.
std::string gamepad_binding_text(int joystick, std::string_view field);

// What the bound pad presses of a joystick's lines: bits 0..3 up, down,
// left, right, bit 4 fire (1 = pressed). From host.gamepad.
std::uint8_t gamepad_lines(int joystick);
