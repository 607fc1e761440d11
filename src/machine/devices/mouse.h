#pragma once
// The mouse buttons. The host mouse reaches the MO6 only through its two
// buttons, wired as active-low inputs of the game PIA's port A (0xA7CC):
// bit 0 the left button, bit 1 the right one, the same lines as joystick 0's
// up and down. The position is not passed on.
//
// The library reports button events on its own input thread; the host
// queues them and the program thread applies them (mouse_poll, at every
// keyboard sampling), so PIA state is only ever touched by the program
// thread. A held button keeps its line low until it is released: the
// per-line joystick sampling ANDs mouse_held_lines into port A. Detaching
// (before a menu or the debugger) forgets the held buttons; the first
// sampling after the request is served attaches the mouse again.
#include <array>
#include <cstdint>

// Event flags of the library's mouse callback.
constexpr int mouse_left_down = 0x02, mouse_left_up = 0x04;
constexpr int mouse_right_down = 0x08, mouse_right_up = 0x10;

// A click quicker than a line would come and go between two samplings: a
// release waits in `pending` until its button has been seen down for a
// whole frame of samplings.
struct PendingEvent {
    bool waiting;
    int flags, buttons;
};

struct MouseState {
    // The program's copy of the host keyboard LEDs (0x100 Scroll Lock, 0x200
    // Num Lock, 0x400 Caps Lock); mouse_reset only ever adds Num Lock.
    int keyboard_leds;
    bool attached;
    bool reattach_pending;
    // Bits 0..1: the buttons held (1 while held), as last reported.
    int buttons;
    PendingEvent pending;
    // The sampling at which each button went down; 0: not since attached.
    std::array<std::uint64_t, 2> press_sample;
};

extern MouseState mouse;

// The PC's mouse and keyboard lights, filled in by the program above.
// Unset, no button event ever comes.
struct MouseHooks {
    // While attached, button events are queued for the program thread.
    void (*attach)(bool attached);
    void (*set_leds)(int flags);
    // The oldest queued button event: callback flags and the buttons held
    // then (bit 0 left, bit 1 right). False when the queue is empty.
    bool (*poll)(int& flags, int& buttons);
};
extern MouseHooks mouse_hooks;

// Releases joystick 0's input lines, sets bit 7 of the game PIA's CRA,
// lights Num Lock and attaches the mouse. Called by every machine_reset.
void mouse_reset();
void mouse_detach();
// One button event: flags as above, buttons the library's mouse_b.
void mouse_button_event(int flags, int buttons);
// keyboard_sample runs this often per frame: at the top, at each of the 300
// lines and after the visible lines.
constexpr int samples_per_frame = 302;

// Applies the events the host queued, at keyboard sampling number `sample`;
// re-attaches the mouse after a detach. A button pressed and released
// between two samplings is still seen down for samples_per_frame samplings.
// The sampling calls it when the host reports a change, and at every
// sampling while mouse_busy.
void mouse_poll(std::uint64_t sample);
bool mouse_busy();
// Port A with the lines of the held buttons low (inputs only), others 1.
std::uint8_t mouse_held_lines();
