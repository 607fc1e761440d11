#pragma once
// The buzzer (port B bit 0 of the system PIA) and the 6-bit converter (port
// B bits 0..5 of the game PIA), mixed once per frame into a looping sample.
#include <cstdint>

extern bool sound_on;

void start_sound();
// A time-stamped event from io_write: 0x8000/0x8100 buzzer, else converter.
void post_sound_event(std::uint32_t value);
void fill_sound_block();
void sync_sound_voice();
void silence_sound();
