#include "devices/sound.h"

#include "app/options.h"
#include "cpu/cpu_state.h"
#include "app/wav_writer.h"
#include "app/host.h"

bool sound_on = false;
SoundState sound{};

void reset_sound()
{
    sound = SoundState{};
    // The first frame mixes these as converter events of value 1.
    sound.events.fill(1);
    sound.samples.fill(0x7F);
}

bool start_sound()
{
    reset_sound();
    const bool voice = host.start_sound(sound.samples.data(), sound_length, sound_rate);
    // A sound file needs the mixer even with no device to play it.
    bool file = false;
    if (!options.wav.empty()) {
        if (!open_wav(options.wav.c_str(), sound_rate))
            return false;
        file = true;
    }
    sound_on = voice || file;
    // Sound off from the start is the options menu's "pas de son": the file
    // records the same silence the speaker plays.
    if (!host.headless && !options.sound)
        sound_on = false;
    return true;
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
        write_wav_block(out, block_samples);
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
    write_wav_block(out, block_samples);
}

void sync_sound_voice()
{
    if (!sound_on)
        return;
    if (sound.write_block == 0)
        host.sound_position(4 * block_samples);
    else if (sound.write_block == 4)
        host.sound_position(0);
}

void resync_sound_voice()
{
    if (sound_on)
        host.sound_position(((sound.write_block + 4) % sound_blocks) * block_samples);
}

void silence_sound()
{
    sound.write_block = (sound.write_block + 1) % sound_blocks;
    sound.samples.fill(0x7F);
    sound.events.fill(empty_event);
    host.rest(300);
}
