#include "devices/mouse.h"

#include "devices/io_registers.h"
#include "memory/pages.h"

MouseState mouse{};

static void no_attach(bool) {}
static void no_leds(int) {}
static bool no_event(int&, int&) { return false; }
MouseHooks mouse_hooks{.attach = no_attach, .set_leds = no_leds, .poll = no_event};

static void attach()
{
    mouse.buttons = 0;
    mouse.pending = PendingEvent{};
    mouse.press_sample = {0, 0};
    mouse.attached = true;
    mouse.reattach_pending = false;
    mouse_hooks.attach(true);
}

void mouse_reset()
{
    Pia& p = io_state.game_pia;
    p.ORA = static_cast<std::uint8_t>((p.ORA & p.DDRA) | ((p.ORA | 0x0F) & ~p.DDRA));
    if (p.CRA & 0x04)
        memory.io_page[0x7CC] = p.ORA;
    p.ORB = static_cast<std::uint8_t>((p.ORB & p.DDRB) | ((p.ORB | 0x40) & ~p.DDRB));
    if (p.CRB & 0x04)
        memory.io_page[0x7CD] = p.ORB;
    p.CRA |= 0x80;
    memory.io_page[0x7CE] = p.CRA;
    mouse.keyboard_leds |= 0x200;
    mouse_hooks.set_leds(mouse.keyboard_leds);
    attach();
}

void mouse_detach()
{
    mouse_hooks.attach(false);
    mouse.attached = false;
    mouse.buttons = 0;
    mouse.pending = PendingEvent{};
    mouse.reattach_pending = true;
}

void mouse_button_event(int flags, int buttons)
{
    if (!(flags & (mouse_left_down | mouse_left_up | mouse_right_down | mouse_right_up)))
        return;
    mouse.buttons = buttons & 0x03;
    Pia& p = io_state.game_pia;
    const std::uint8_t next = static_cast<std::uint8_t>((p.ORA & 0xFC) | (~buttons & 0x03));
    p.ORA = static_cast<std::uint8_t>((next & ~p.DDRA) | (p.ORA & p.DDRA));
    if (p.CRA & 0x04)
        memory.io_page[0x7CC] = p.ORA;
}

bool mouse_busy()
{
    return mouse.reattach_pending || mouse.pending.waiting;
}

void mouse_poll(std::uint64_t sample)
{
    if (mouse.reattach_pending) {
        attach();
        return;
    }
    while (mouse.attached) {
        if (!mouse.pending.waiting && !mouse_hooks.poll(mouse.pending.flags, mouse.pending.buttons))
            return;
        mouse.pending.waiting = true;
        const int released = mouse.buttons & ~mouse.pending.buttons;
        for (int b = 0; b < 2; ++b)
            if ((released >> b & 1) && mouse.press_sample[b] && sample - mouse.press_sample[b] < samples_per_frame)
                return;
        mouse.pending.waiting = false;
        const int pressed = mouse.pending.buttons & ~mouse.buttons;
        for (int b = 0; b < 2; ++b)
            if (pressed >> b & 1)
                mouse.press_sample[b] = sample;
        mouse_button_event(mouse.pending.flags, mouse.pending.buttons);
    }
}

std::uint8_t mouse_held_lines()
{
    return static_cast<std::uint8_t>(~(mouse.buttons & ~io_state.game_pia.DDRA & 0x03));
}
