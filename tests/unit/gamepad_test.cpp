#include <gtest/gtest.h>

#include "devices/gamepad.h"
#include "devices/keyboard.h"
#include "devices/io_registers.h"
#include "app/key_script.h"
#include "support.h"
#include "app/pad_bindings.h"

namespace {

struct Gamepads : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(fresh_keyboard_machine());
    }
    // Port A (directions, active low: bits 0..3 stick 0, 4..7 stick 1) and
    // port B's fire bits 6 and 7, after a sampling.
    static std::pair<std::uint8_t, std::uint8_t> lines()
    {
        keyboard_sample();
        return {io_state.game_pia.ORA, static_cast<std::uint8_t>(io_state.game_pia.ORB & 0xC0)};
    }
};

GamepadState pad(int sticks, std::array<int, 2> first, std::array<int, 2> last = {0, 0}, std::uint32_t buttons = 0)
{
    GamepadState p;
    p.present = true;
    p.sticks = sticks;
    p.stick[0] = first;
    if (sticks > 1)
        p.stick[sticks - 1] = last;
    p.buttons = buttons;
    return p;
}

TEST_F(Gamepads, SticksAndButtonsPlayTheJoystickLines)
{
    struct Case {
        const char* what;
        GamepadState first, second;
        std::uint8_t port_a, fire;
    };
    const Case cases[] = {
        {"at rest", pad(1, {0, 0}), pad(1, {0, 0}), 0xFF, 0xC0},
        {"up", pad(1, {0, -128}), {}, 0xFE, 0xC0},
        {"down right", pad(1, {128, 128}), {}, 0xF5, 0xC0},
        {"left, just past half", pad(1, {-64, 0}), {}, 0xFB, 0xC0},
        {"less than half leans nowhere", pad(1, {-63, 63}), {}, 0xFF, 0xC0},
        {"the cross pad, the last stick", pad(4, {0, 0}, {128, 0}), {}, 0xF7, 0xC0},
        {"a middle stick (a trigger at rest) steers nothing", [] {
             GamepadState p = pad(4, {0, 0});
             p.stick[1] = {-128, -128};
             return p;
         }(), {}, 0xFF, 0xC0},
        {"first button fires", pad(1, {0, 0}, {}, 0x1), {}, 0xFF, 0x80},
        {"other buttons do not", pad(1, {0, 0}, {}, 0x6), {}, 0xFF, 0xC0},
        {"second pad is joystick 1", {}, pad(1, {-128, 128}, {}, 0x1), 0x9F, 0x40},
        {"both", pad(1, {0, 128}, {}, 1), pad(1, {0, -128}, {}, 1), 0xED, 0x00},
        {"a missing pad presses nothing", [] {
             GamepadState p = pad(1, {128, 128}, {}, 1);
             p.present = false;
             return p;
         }(), {}, 0xFF, 0xC0},
    };
    for (const Case& c : cases) {
        null_gamepad_set(0, c.first);
        null_gamepad_set(1, c.second);
        const auto [a, fire] = lines();
        EXPECT_EQ(a, c.port_a) << c.what;
        EXPECT_EQ(fire, c.fire) << c.what;
    }
}

TEST_F(Gamepads, KeypadKeysStillWorkBesideAPad)
{
    null_gamepad_set(0, pad(1, {128, 0}));  // right
    null_key_press(0x4C);                  // keypad 5: joystick 0 up
    EXPECT_EQ(lines().first, 0xF6);
    null_gamepad_set(0, GamepadState{});  // pulled out
    EXPECT_EQ(lines().first, 0xFE);
    null_key_release(0x4C);
    EXPECT_EQ(lines().first, 0xFF);
}

TEST_F(Gamepads, BindingsMoveTheSticksButtonsAndPads)
{
    ASSERT_TRUE(gamepad_bind(0, "fire", "2, 3"));
    ASSERT_TRUE(gamepad_bind(0, "sticks", "1"));
    ASSERT_TRUE(gamepad_bind(1, "pad", "0"));  // one pad plays both joysticks
    ASSERT_TRUE(gamepad_bind(1, "sticks", "last"));
    GamepadState p = pad(3, {128, 0}, {0, 128}, 0x8);
    p.stick[1] = {0, -128};
    null_gamepad_set(0, p);
    const auto [a, fire] = lines();
    EXPECT_EQ(a, 0xDE) << "joystick 0 up from stick 1, joystick 1 down from the last; stick 0 unbound";
    EXPECT_EQ(fire, 0x80) << "button 3 fires joystick 0 only: joystick 1 keeps button 0";
    EXPECT_EQ(gamepad_binding_text(0, "fire"), "2, 3");
    EXPECT_EQ(gamepad_binding_text(1, "sticks"), "last");
    ASSERT_TRUE(gamepad_bind(1, "pad", "none"));
    EXPECT_EQ(lines().first, 0xFE);
    EXPECT_EQ(gamepad_binding_text(1, "pad"), "none");
}

TEST_F(Gamepads, BadBindingsAreRefusedAndChangeNothing)
{
    const auto before = gamepad_bindings;
    const std::pair<int, std::pair<const char*, const char*>> bad[] = {
        {2, {"pad", "0"}},      {-1, {"fire", "0"}},  {0, {"pad", "2"}},     {0, {"pad", "-1"}},
        {0, {"pad", ""}},       {0, {"fire", "32"}},  {0, {"fire", "1,,2"}}, {0, {"fire", "last"}},
        {0, {"sticks", "5"}},   {0, {"sticks", ""}},  {0, {"button", "0"}},  {0, {"fire", "0x1"}},
    };
    for (const auto& [joystick, fv] : bad) {
        EXPECT_FALSE(gamepad_bind(joystick, fv.first, fv.second)) << joystick << " " << fv.first << "=" << fv.second;
        EXPECT_EQ(gamepad_bindings[0].fire, before[0].fire);
        EXPECT_EQ(gamepad_bindings[0].pad, before[0].pad);
        EXPECT_EQ(gamepad_bindings[0].sticks, before[0].sticks);
    }
    EXPECT_TRUE(gamepad_bind(0, " Fire ", " none "));
    EXPECT_EQ(gamepad_binding_text(0, "fire"), "none");
}

}  // namespace
