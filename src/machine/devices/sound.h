#pragma once
// The MO6's two sound sources: a 1-bit buzzer on bit 0 of the system PIA's
// port B and a 6-bit digital-to-analogue converter on bits 0..5 of the game
// PIA's port B. Writes to them post time-stamped events into a per-frame
// buffer of 250 slots (one per 100 processor cycles); once per frame the
// frame's events become one block of 200 samples at 10000 Hz, written into
// an 8-block looping sample that one host voice plays without end. Every
// fourth frame the voice is put back four blocks (80 ms) behind the writer.
#include <array>
#include <cstdint>

extern bool sound_on;

constexpr int sound_rate = 10000;
constexpr int sound_slots = 250;
constexpr int block_samples = 200;
constexpr int sound_blocks = 8;
constexpr int sound_length = block_samples * sound_blocks;

constexpr std::uint32_t buzzer_low_event = 0x8000, buzzer_high_event = 0x8100;
constexpr std::uint32_t empty_event = 0xFFFF;

struct SoundState {
    std::array<std::uint32_t, sound_slots> events;
    std::array<std::uint8_t, sound_length> samples;  // the voice's loop
    int write_block;
    int buzzer_level, buzzer_idle;
    int converter_level, converter_idle;
    std::array<int, 8> buzzer_history;
    int buzzer_cursor;
    std::array<int, 2> converter_history;
    int converter_cursor;
};

extern SoundState sound;

// From io_write while sound_on: 0x8000/0x8100 the buzzer bit became 0/1,
// 0x80 | bits 0..5 a converter write. One slot per 100 cycles of the frame.
void post_sound_event(std::uint32_t value);
// At the frame's end: the next block of the looping buffer mixed from the
// frame's slots (silence while sound_on is false).
void fill_sound_block();
// The block fill_sound_block wrote last, block_samples long.
const std::uint8_t* sound_block();
// The state the sound starts from: an empty mixer, a silent buffer.
void reset_sound();
