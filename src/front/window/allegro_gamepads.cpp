// The first two gamepads, through the library's Linux joystick driver
// (/dev/input/js*). The driver opens its devices once, when installed: a pad
// plugged in later, or pulled out (whose last state would stay frozen), is
// found by looking at the device files every few seconds and installing the
// driver anew when they change. No pad, or a driver that will not install,
// is no error: the keypad keys play the joysticks as ever.
#include <allegro.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <unistd.h>

#include "front/window/allegro_devices.h"

static_assert(gamepad_sticks == MAX_JOYSTICK_STICKS);

static std::array<GamepadState, host_gamepads> pads{};
static bool driver_on = false;
static unsigned devices_seen = ~0u;  // bit n: /dev/input/jsN there
static std::chrono::steady_clock::time_point next_look{};

constexpr auto look_interval = std::chrono::seconds(3);

static unsigned devices_present()
{
    unsigned bits = 0;
    for (int n = 0; n < host_gamepads; ++n) {
        char path[32];
        std::snprintf(path, sizeof path, "/dev/input/js%d", n);
        if (access(path, R_OK) == 0)
            bits |= 1u << n;
    }
    return bits;
}

static void look_for_pads()
{
    const unsigned now = devices_present();
    if (now == devices_seen)
        return;
    devices_seen = now;
    if (driver_on)
        remove_joystick();
    driver_on = now != 0 && install_joystick(JOY_TYPE_AUTODETECT) == 0;
}

void allegro_gamepad(int pad, GamepadState& state)
{
    state = pad >= 0 && pad < host_gamepads ? pads[pad] : GamepadState{};
}

bool allegro_poll_gamepads()
{
    const auto now = std::chrono::steady_clock::now();
    if (now >= next_look) {
        next_look = now + look_interval;
        look_for_pads();
    }
    std::array<GamepadState, host_gamepads> polled{};
    if (driver_on && poll_joystick() == 0)
        for (int n = 0; n < host_gamepads && n < num_joysticks; ++n) {
            const JOYSTICK_INFO& j = joy[n];
            GamepadState& p = polled[n];
            p.present = true;
            p.sticks = std::min(j.num_sticks, gamepad_sticks);
            for (int s = 0; s < p.sticks; ++s)
                for (int a = 0; a < 2 && a < j.stick[s].num_axis; ++a)
                    p.stick[s][a] = j.stick[s].axis[a].pos;
            for (int b = 0; b < j.num_buttons && b < 32; ++b)
                if (j.button[b].b)
                    p.buttons |= 1u << b;
        }
    if (polled == pads)
        return false;
    pads = polled;
    return true;
}
