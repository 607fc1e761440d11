#include "devices/gamepad.h"

#include "devices/keyboard.h"

static constexpr std::array<GamepadBinding, 2> default_bindings = {{
    {0, 0x01, true, 0x1},
    {1, 0x01, true, 0x1},
}};

std::array<GamepadBinding, 2> gamepad_bindings = default_bindings;

void gamepad_reset_defaults()
{
    gamepad_bindings = default_bindings;
    key_tables_changed();
}

std::uint8_t gamepad_lines(int joystick)
{
    const GamepadBinding& g = gamepad_bindings[joystick & 1];
    if (g.pad < 0)
        return 0;
    GamepadState pad;
    if (!keyboard_hooks.gamepad(g.pad, pad) || !pad.present)
        return 0;
    std::uint8_t lines = 0;
    for (int s = 0; s < pad.sticks && s < gamepad_sticks; ++s) {
        if (!((g.sticks >> s) & 1) && !(g.last_stick && s == pad.sticks - 1))
            continue;
        const int x = pad.stick[s][0], y = pad.stick[s][1];
        lines |= y <= -gamepad_threshold ? 0x01 : 0;
        lines |= y >= gamepad_threshold ? 0x02 : 0;
        lines |= x <= -gamepad_threshold ? 0x04 : 0;
        lines |= x >= gamepad_threshold ? 0x08 : 0;
    }
    if (pad.buttons & g.fire)
        lines |= 0x10;
    return lines;
}
