#pragma once
// The --wav file: every mixed sound block appended to a RIFF WAVE file of
// 10000 Hz, 8-bit unsigned, mono samples, so the sound path can be heard or
// measured without a sound card. The header's sizes are brought up to date
// every second and when the program ends; a pipe or FIFO, which cannot be
// rewound, gets one header whose sizes run to the end of the stream.
//
// Every write, seek, flush and close is checked. The first failure (a full
// disk, a pipe whose reader went away) is reported once with its reason,
// the recording stops and the run's status becomes 1. The format's 32-bit
// sizes hold wav_sample_limit samples (about 119 hours): the file is
// completed there with a valid header, and the run reports it the same way.
#include <cstdint>

constexpr std::uint32_t wav_header_bytes = 44;
// The RIFF chunk's size (header after its first 8 bytes, plus the samples)
// must fit 32 bits.
constexpr std::uint32_t wav_format_limit = 0xFFFFFFFFu - (wav_header_bytes - 8);
// The limit in force; tests lower it to reach it in a few blocks.
extern std::uint32_t wav_sample_limit;

// False (with a message on the error stream) when the file cannot be made.
// rate: samples a second.
bool open_wav(const char* path, std::uint32_t rate);
void write_wav_block(const std::uint8_t* samples, int count);
void close_wav();
