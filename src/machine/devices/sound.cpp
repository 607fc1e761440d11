#include "devices/sound.h"

#include "cpu/cpu_state.h"

bool sound_on = false;
SoundState sound{};

void reset_sound()
{
    sound = SoundState{};
    // The first frame mixes these as converter events of value 1.
    sound.events.fill(1);
    sound.samples.fill(0x7F);
}

void post_sound_event(std::uint32_t value)
{
    sound.events[(frame_cycles / 100) % sound_slots] = value;
}

void fill_sound_block()
{
    SoundState& s = sound;
    s.write_block = (s.write_block + 1) % sound_blocks;
    std::uint8_t* out = &s.samples[static_cast<std::size_t>(s.write_block) * block_samples];
    if (!sound_on) {
        for (int i = 0; i < block_samples; ++i) {
            out[i] = 0;
            s.events[i] = empty_event;
        }
        return;
    }
    for (int i = 0; i < block_samples; ++i) {
        s.buzzer_cursor = (s.buzzer_cursor + 1) & 7;
        s.converter_cursor = (s.converter_cursor + 1) & 1;
        const std::uint32_t e = s.events[i];
        if (e == buzzer_high_event || e == buzzer_low_event) {
            s.buzzer_level = e == buzzer_high_event ? 31 : 0;
            s.buzzer_idle = 0;
        } else if (e != empty_event) {
            s.converter_level = static_cast<int>(e & 0x3F);
            s.converter_idle = 0;
        }
        s.buzzer_history[s.buzzer_cursor] = s.buzzer_level;
        s.converter_history[s.converter_cursor] = s.converter_level;
        // A channel silent for a whole frame sits at a fixed middle value.
        int a = 120;
        if (s.buzzer_idle <= 199) {
            a = 0;
            for (int h : s.buzzer_history)
                a += h;
        }
        a += s.converter_idle <= 199 ? s.converter_history[0] + s.converter_history[1] : 62;
        out[i] = static_cast<std::uint8_t>(a >> 2);
        if (s.buzzer_idle <= 199)
            ++s.buzzer_idle;
        if (s.converter_idle <= 199)
            ++s.converter_idle;
        s.events[i] = empty_event;
    }
}

const std::uint8_t* sound_block()
{
    return &sound.samples[static_cast<std::size_t>(sound.write_block) * block_samples];
}
