#pragma once
// The joysticks' pad bindings as the settings file writes them.
#include <string>
#include <string_view>

// Sets one field of a joystick's binding from the settings file:
//   pad = 0 | 1 | none          sticks = 0, 2, last | none
//   fire = 0, 1, ... | none     (buttons 0..31)
// False (nothing changed) on an unknown joystick, field or value.
bool gamepad_bind(int joystick, std::string_view field, std::string_view value);
// The field as gamepad_bind reads it.
std::string gamepad_binding_text(int joystick, std::string_view field);
