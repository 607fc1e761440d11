#pragma once
// The --wav file: every mixed sound block appended to a RIFF WAVE file of
// 10000 Hz, 8-bit unsigned, mono samples, so the sound path can be heard or
// measured without a sound card. The header's sizes are brought up to date
// every second and when the program ends; a pipe or FIFO, which cannot be
// rewound, gets one header whose sizes run to the end of the stream.
#include <cstdint>

// False (with a message on the error stream) when the file cannot be made.
bool open_wav(const char* path);
void write_wav_block(const std::uint8_t* samples, int count);
void close_wav();
