#include <gtest/gtest.h>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/io_registers.h"
#include "memory/pages.h"
#include "app/host.h"
#include "app/key_script.h"
#include "support.h"

namespace
{

int leds_seen = -1;

struct Mouse : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(fresh_keyboard_machine());
        mouse.keyboard_leds = 0;
        leds_seen = -1;
        host.set_leds = [](int flags) { leds_seen = flags; };
        io_state.game_pia.CRA = 0x04;
        mouse_reset();
    }
};

std::uint8_t port_a_cell()
{
    return static_cast<std::uint8_t>(memory.io_page[0x7CC]);
}

TEST_F(Mouse, HeldButtonKeepsItsLineLowUntilReleased)
{
    keyboard_sample();
    ASSERT_EQ(port_a_cell(), 0xFF);
    null_mouse_event(mouse_left_down, 1);
    keyboard_sample();
    EXPECT_EQ(port_a_cell(), 0xFE);
    for (int line = 0; line < 300; ++line)
        keyboard_sample();
    EXPECT_EQ(port_a_cell(), 0xFE);
    null_mouse_event(mouse_right_down, 3);
    keyboard_sample();
    EXPECT_EQ(port_a_cell(), 0xFC);
    null_mouse_event(mouse_left_up, 2);
    keyboard_sample();
    EXPECT_EQ(port_a_cell(), 0xFD);
    null_mouse_event(mouse_right_up, 0);
    for (int line = 0; line < samples_per_frame; ++line)
        keyboard_sample();
    EXPECT_EQ(port_a_cell(), 0xFF);
}

TEST_F(Mouse, EventIsTakenEvenWhenAPortBWriteLookedAtTheKeysFirst)
{
    keyboard_sample();
    null_mouse_event(mouse_left_down, 1);
    key_lookup(0x00);  // io_write on port B, between two line starts
    keyboard_sample();
    EXPECT_EQ(port_a_cell(), 0xFE);
}

TEST_F(Mouse, ButtonAndJoystickShareTheLine)
{
    null_mouse_event(mouse_left_down, 1);
    null_key_press(0x50);  // joystick 0 down: bit 1
    keyboard_sample();
    EXPECT_EQ(port_a_cell(), 0xFC);
    null_mouse_event(mouse_left_up, 0);
    for (int line = 0; line < samples_per_frame; ++line)
        keyboard_sample();
    EXPECT_EQ(port_a_cell(), 0xFD);
}

// One event applied to port A straight away, as the callback's work.
struct EventCase {
    const char* what;
    std::uint8_t ddra, cra, ora;
    int flags, buttons;
    std::uint8_t ora_after, cell_after;
};

TEST_F(Mouse, ButtonEventOnPortA)
{
    const EventCase cases[] = {
        {"left down", 0x00, 0x04, 0xFF, mouse_left_down, 1, 0xFE, 0xFE},
        {"right down, left held", 0x00, 0x04, 0xFE, mouse_right_down, 3, 0xFC, 0xFC},
        {"left up", 0x00, 0x04, 0xFC, mouse_left_up, 2, 0xFD, 0xFD},
        {"movement only", 0x00, 0x04, 0xF5, 0x01, 1, 0xF5, 0x55},
        {"middle button only", 0x00, 0x04, 0xF5, 0x20, 4, 0xF5, 0x55},
        {"bit 0 an output", 0x01, 0x04, 0xFF, mouse_left_down | mouse_right_down, 3, 0xFD, 0xFD},
        {"bit 0 an output, released", 0x01, 0x04, 0xFC, mouse_right_up, 0, 0xFE, 0xFE},
        {"CRA shows DDRA", 0x00, 0x00, 0xFF, mouse_left_down, 1, 0xFE, 0x55},
        {"bits 2..7 kept", 0x00, 0x04, 0x03, mouse_left_down, 1, 0x02, 0x02},
    };
    for (const EventCase& c : cases) {
        io_state.game_pia.DDRA = c.ddra;
        io_state.game_pia.CRA = c.cra;
        io_state.game_pia.ORA = c.ora;
        memory.io_page[0x7CC] = 0x55;
        mouse_button_event(c.flags, c.buttons);
        EXPECT_EQ(io_state.game_pia.ORA, c.ora_after) << c.what;
        EXPECT_EQ(port_a_cell(), c.cell_after) << c.what;
    }
}

TEST_F(Mouse, OutputBitStaysWithItsJoystickValueWhileTheOtherButtonIsHeld)
{
    io_state.game_pia.DDRA = 0x01;
    null_mouse_event(mouse_left_down | mouse_right_down, 3);
    keyboard_sample();
    EXPECT_EQ(port_a_cell(), 0xFD);
}

TEST_F(Mouse, DetachForgetsHeldButtonsAndTheNextSamplingAttachesAgain)
{
    null_mouse_event(mouse_left_down, 1);
    keyboard_sample();
    ASSERT_EQ(port_a_cell(), 0xFE);
    mouse_detach();
    EXPECT_FALSE(mouse.attached);
    null_mouse_event(mouse_right_down, 2);  // while the menu is up: lost
    EXPECT_EQ(mouse.buttons, 0);
    keyboard_sample();  // first line after the menu
    EXPECT_TRUE(mouse.attached);
    EXPECT_EQ(port_a_cell(), 0xFF);
    null_mouse_event(mouse_right_down, 2);
    keyboard_sample();
    EXPECT_EQ(port_a_cell(), 0xFD);
}

TEST_F(Mouse, ResetReleasesJoystickZeroSetsCraBit7AndLightsNumLock)
{
    io_state.game_pia.DDRA = 0x05;
    io_state.game_pia.ORA = 0x00;
    io_state.game_pia.CRA = 0x04;
    io_state.game_pia.DDRB = 0x00;
    io_state.game_pia.ORB = 0x00;
    io_state.game_pia.CRB = 0x00;
    memory.io_page[0x7CD] = 0x12;
    mouse.keyboard_leds = 0x400;
    mouse_reset();
    EXPECT_EQ(io_state.game_pia.ORA, 0x0A);
    EXPECT_EQ(port_a_cell(), 0x0A);
    EXPECT_EQ(io_state.game_pia.ORB, 0x40);
    EXPECT_EQ(memory.io_page[0x7CD], 0x12u);  // CRB shows DDRB
    EXPECT_EQ(io_state.game_pia.CRA, 0x84);
    EXPECT_EQ(memory.io_page[0x7CE], 0x84u);
    EXPECT_EQ(leds_seen, 0x600);
    EXPECT_TRUE(mouse.attached);
}

}  // namespace

namespace
{

TEST_F(Mouse, QuickClickIsSeenDownForAWholeFrame)
{
    null_mouse_event(mouse_left_down, 1);
    null_mouse_event(mouse_left_up, 0);
    null_mouse_event(mouse_right_down, 2);
    int low = 0, right_low_at = -1;
    for (int sample = 0; sample < 1000; ++sample) {
        keyboard_sample();
        low += (port_a_cell() & 0x01) == 0;
        if (right_low_at < 0 && (port_a_cell() & 0x02) == 0)
            right_low_at = sample;
    }
    EXPECT_EQ(low, samples_per_frame);
    EXPECT_EQ(right_low_at, samples_per_frame);  // queued behind the release
    EXPECT_EQ(port_a_cell(), 0xFD);
}

}  // namespace
