#include "devices/mouse.h"

#include "memory/io_registers.h"
#include "memory/pages.h"
#include "platform/host.h"

int keyboard_leds = 0;
bool mouse_attached = false;
int mouse_buttons = 0;
static bool reattach_pending = false;

// A click quicker than a line would come and go between two samplings: a
// release waits in `pending` until its button has been seen down for a
// whole frame of samplings.
struct PendingEvent {
    bool waiting;
    int flags, buttons;
};
static PendingEvent pending{};
static std::uint64_t press_sample[2] = {0, 0};  // 0: not pressed since attached

static void attach()
{
    mouse_buttons = 0;
    pending = PendingEvent{};
    press_sample[0] = press_sample[1] = 0;
    mouse_attached = true;
    reattach_pending = false;
    host.mouse_attach(true);
}

void mouse_reset()
{
    Pia& p = game_pia;
    p.ORA = static_cast<std::uint8_t>((p.ORA & p.DDRA) | ((p.ORA | 0x0F) & ~p.DDRA));
    if (p.CRA & 0x04)
        io_page[0x7CC] = p.ORA;
    p.ORB = static_cast<std::uint8_t>((p.ORB & p.DDRB) | ((p.ORB | 0x40) & ~p.DDRB));
    if (p.CRB & 0x04)
        io_page[0x7CD] = p.ORB;
    p.CRA |= 0x80;
    io_page[0x7CE] = p.CRA;
    keyboard_leds |= 0x200;
    host.set_leds(keyboard_leds);
    attach();
}

void mouse_detach()
{
    host.mouse_attach(false);
    mouse_attached = false;
    mouse_buttons = 0;
    pending = PendingEvent{};
    reattach_pending = true;
}

void mouse_button_event(int flags, int buttons)
{
    if (!(flags & (mouse_left_down | mouse_left_up | mouse_right_down | mouse_right_up)))
        return;
    mouse_buttons = buttons & 0x03;
    Pia& p = game_pia;
    const std::uint8_t next = static_cast<std::uint8_t>((p.ORA & 0xFC) | (~buttons & 0x03));
    p.ORA = static_cast<std::uint8_t>((next & ~p.DDRA) | (p.ORA & p.DDRA));
    if (p.CRA & 0x04)
        io_page[0x7CC] = p.ORA;
}

bool mouse_busy()
{
    return reattach_pending || pending.waiting;
}

void mouse_poll(std::uint64_t sample)
{
    if (reattach_pending) {
        attach();
        return;
    }
    while (mouse_attached) {
        if (!pending.waiting && !host.poll_mouse(pending.flags, pending.buttons))
            return;
        pending.waiting = true;
        const int released = mouse_buttons & ~pending.buttons;
        for (int b = 0; b < 2; ++b)
            if ((released >> b & 1) && press_sample[b] && sample - press_sample[b] < samples_per_frame)
                return;
        pending.waiting = false;
        const int pressed = pending.buttons & ~mouse_buttons;
        for (int b = 0; b < 2; ++b)
            if (pressed >> b & 1)
                press_sample[b] = sample;
        mouse_button_event(pending.flags, pending.buttons);
    }
}

std::uint8_t mouse_held_lines()
{
    return static_cast<std::uint8_t>(~(mouse_buttons & ~game_pia.DDRA & 0x03));
}
