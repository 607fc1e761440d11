#include "app/sound_output.h"

#include <algorithm>

#include "devices/sound.h"

SoundOutput sound_output;

void output_samples(const std::uint8_t* mixed, std::uint8_t* out, int n)
{
    if (sound_output.muted || !sound_on || sound_output.volume == 0) {
        std::fill(out, out + n, std::uint8_t{128});
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = output_sample(mixed[i], sound_output.volume);
}
