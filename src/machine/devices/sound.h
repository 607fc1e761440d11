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

// Starts the host voice (silent when there is none, without a message) and
// the --wav file; sound_on follows the voice, or the file. False when the
// file cannot be made (the message is out).
bool start_sound();
// From io_write while sound_on: 0x8000/0x8100 the buzzer bit became 0/1,
// 0x80 | bits 0..5 a converter write. One slot per 100 cycles of the frame.
void post_sound_event(std::uint32_t value);
void fill_sound_block();
void sync_sound_voice();
// After a snapshot is restored: the voice put back four blocks behind the
// restored writer, as sync_sound_voice keeps it.
void resync_sound_voice();
// Before a menu or the debugger: silent buffer, empty slots, 300 ms pause.
void silence_sound();
// The state start_sound begins from, without touching the host.
void reset_sound();
