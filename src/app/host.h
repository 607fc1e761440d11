#pragma once
// The one narrow interface between the emulated machine and the PC it runs
// on. Two implementations fill the table: the Allegro 4 host (window, timer
// thread, keyboard, mouse, sound voice) and the null host (headless runs and
// tests: no window, scripted keys, one tick per frame). Core code reaches the
// host only through this table and never includes a library header.
#include <array>
#include <cstdint>
#include <string>

#include "devices/gamepad.h"
#include "video/surfaces.h"

struct Host {
    bool headless;
    // Start-up step 1 (allegro_init on the real host); false when it fails.
    bool (*init)();
    void (*close)();
    // Started from the foreground of a terminal: show the banner and wait
    // for a key, in the window (the terminal is never read).
    void (*wait_start_key)(const std::string& banner);

    // The PC "graphics mode": which surface is presented (the window keeps
    // its size; the text kind presents the debugger's console).
    void (*set_screen)(ScreenKind kind);
    void (*present)();
    // The window's title.
    void (*set_title)(const char* title);
    // Opens the window anew: the 320 x 200 picture at a whole scale, or
    // over the whole screen at the largest whole scale that fits. False, and
    // the window as it was, when that cannot be done.
    bool (*set_window)(int scale, bool fullscreen);

    // Time: start_timer makes timer_tick run 50 times a second; end_frame is
    // called once per frame (the null host advances tick_count there).
    void (*start_timer)();
    void (*end_frame)();
    void (*rest)(unsigned ms);

    // Keyboard by PC set-1 scan code: 0x01..0x7F either twin, 0x80..0xFF the
    // E0-prefixed key (code - 0x80) alone, 0x00 never down.
    void (*install_keyboard)();
    void (*remove_keyboard)();
    bool (*key_down)(std::uint8_t pc_code);
    // The key as the user holds it. key_down may differ: a press shorter
    // than a frame stays down for the machine through a tap latch, and
    // while warping a press shows to the machine as a short tap unless it
    // is held for a human while (the Allegro host, which makes sure every
    // press is seen held by one sampling; the null host's keys are the
    // same). The emulator's own keys go by this one.
    bool (*key_held)(std::uint8_t pc_code);
    // A count that moves whenever a key or mouse button may have changed
    // (a press, a release, a tap's latch running out, a queued button
    // event): the keyboard sampling recomputes its lines only then.
    std::uint32_t (*input_changes)();
    // Called over and over while the machine stands still until a held
    // menu key (Escape, F9, F10) is released: gives the processor away. The
    // Allegro host drops the key's tap latch; the null host brings its
    // script's next events forward.
    void (*wait_key)(std::uint8_t pc_code);
    void (*set_leds)(int flags);

    // Mouse buttons: while attached, button events are queued for the
    // program thread, which drains them with poll_mouse.
    void (*mouse_attach)(bool attached);
    // The oldest queued button event: callback flags and the buttons held
    // then (bit 0 left, bit 1 right). False when the queue is empty.
    bool (*poll_mouse)(int& flags, int& buttons);

    // Gamepad pad (0 or 1) as last polled; a pad that is missing or was
    // unplugged reads as not present. Polled once a frame; a change moves
    // input_changes.
    void (*gamepad)(int pad, GamepadState& state);

    // Sound: one looping voice over a loop as long as the mixer's samples
    // [0..length), which the host plays through output_samples
    // (app/sound_output.h); false without a device. sound_changed: the
    // mixer's samples [first, first + count) were written (or the volume or
    // the muting changed), for the host's loop to take.
    bool (*start_sound)(std::uint8_t* samples, int length, int frequency);
    void (*sound_position)(int sample);
    void (*sound_changed)(int first, int count);

    // Debugger console keys: blocks until a key, (scancode << 8) | ascii.
    int (*console_read_key)();
    // Polled during the debugger's long runs: has Escape been pressed since?
    // Other keys typed meanwhile are dropped.
    bool (*console_escape_pressed)();

    // The user closed the window: the program ends as through the main
    // menu's quit, at the next frame end.
    bool (*quit_requested)();
};

extern Host host;

void use_null_host();
void use_allegro_host();

// Whether the start-up waits for a key: standard input is a terminal and this
// program is its foreground job.
bool started_in_foreground_terminal();
