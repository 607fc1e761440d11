#pragma once
// The Allegro host's keyboard, mouse and sound slots (allegro_input.cpp,
// allegro_sound.cpp). Only platform/ includes this header.
#include <cstdint>

#include "app/host.h"

void allegro_keyboard_on();
void allegro_keyboard_off();
bool allegro_key_down(std::uint8_t pc_code);
bool allegro_key_held(std::uint8_t pc_code);
std::uint32_t allegro_input_changes();
void allegro_wait_key(std::uint8_t pc_code);
void allegro_set_leds(int flags);
// The PC key code of one of the library's KEY_* codes; 0 for none.
std::uint8_t allegro_pc_code(int allegro_key);
// The picture of the keys (key_picture.cpp), for key_picture.
void allegro_key_picture();
void allegro_mouse_attach(bool attached);
bool allegro_poll_mouse(int& flags, int& buttons);
// Once per frame: ages the tap latches, polls the gamepads.
void allegro_input_end_frame();
// The gamepads through the library's Linux joystick driver (allegro_gamepads.cpp).
void allegro_gamepad(int pad, GamepadState& state);
// Polls them; true when what they report changed. Looks for pads plugged
// in or pulled out every few seconds.
bool allegro_poll_gamepads();

// Puts our background manager in the library's place (allegro_background.cpp);
// before allegro_init.
void use_quiet_background_manager();
// Calls each_tick once per 20 ms from the manager's thread, before the
// library's functions: the machine's 50 Hz tick.
void background_tick(void (*each_tick)());

bool allegro_start_sound(std::uint8_t* samples, int length, int frequency);
void allegro_sound_position(int sample);
void allegro_sound_changed(int first, int count);
