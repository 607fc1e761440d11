#pragma once
// What the hosts play: the mixer's samples through a gain and the user's
// volume, into the unsigned 8-bit samples a sound device takes (silence
// 128). The mixer's own stream (--wav, snapshots) is left as it is.
//
// The mixer's levels sit on 45 with both channels idle, and the free
// firmware's BEEP and DAC stay within 15..62 of its 0..93 (BEEP's square
// wave 38..54, with steps to 15 and 62 where it starts and ends; the DAC's
// sawtooth 30..61): 30 at most from the rest, a quarter of full scale. A
// gain of 4 brings those to 120 of 127; louder mixes (both channels at
// once) saturate at 0 and 255.
#include <cstdint>

constexpr int mixer_rest = 45;   // (120 + 62) >> 2: no event on either channel
constexpr int mixer_peak = 93;   // (248 + 126) >> 2
constexpr int output_gain = 4;
constexpr int default_volume = 100;

// Values above mixer_peak never come from the mixer: they are the loop's
// silent fill (0x7F, before a menu) and play as silence.
constexpr std::uint8_t output_sample(std::uint8_t mixed, int volume)
{
    if (mixed > mixer_peak)
        return 128;
    const int level = 128 + (mixed - mixer_rest) * output_gain * volume / 100;
    return static_cast<std::uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
}

struct SoundOutput {
    int volume = default_volume;  // 0..100
    bool muted = false;           // frames run back to back: the voice plays silence
};
extern SoundOutput sound_output;

// n samples of the mixer's loop into the host's, through output_sample at
// the current volume; silence while muted or while sound is off (the mixer
// then writes 0s, which would play as a step to the bottom).
void output_samples(const std::uint8_t* mixed, std::uint8_t* out, int n);
