#pragma once
// Real gamepads playing the MO6's two joysticks, beside the keypad keys: a
// pad's sticks give the four direction lines, its buttons the fire line.
// Each MO6 joystick is bound to one host pad (joystick 0 to the first, 1 to
// the second by default), to the sticks that steer it (the first stick and
// the pad's last one, which is the cross pad on most pads whose first stick
// is analogue) and to the buttons that fire (the first).
#include <array>
#include <cstdint>

// A gamepad as the host's joystick driver reports it: each stick's axes
// from -128 (left, up) to 128 (right, down), and the buttons held.
constexpr int gamepad_sticks = 5;
struct GamepadState {
    bool present = false;
    int sticks = 0;  // sticks the pad has
    std::array<std::array<int, 2>, gamepad_sticks> stick{};
    std::uint32_t buttons = 0;  // bit n: button n held
    bool operator==(const GamepadState&) const = default;
};
constexpr int host_gamepads = 2;

struct GamepadBinding {
    int pad;              // host gamepad 0 or 1; -1 none
    std::uint8_t sticks;  // bit n: stick n steers
    bool last_stick;      // the pad's last stick steers too, whatever its number
    std::uint32_t fire;   // bit n: button n fires
};

extern std::array<GamepadBinding, 2> gamepad_bindings;

// How far a stick must lean, of 128, to press a direction.
constexpr int gamepad_threshold = 64;

void gamepad_reset_defaults();

// What the bound pad presses of a joystick's lines: bits 0..3 up, down,
// left, right, bit 4 fire (1 = pressed). From keyboard_hooks.gamepad.
std::uint8_t gamepad_lines(int joystick);
