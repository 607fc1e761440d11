#include "app/sound_voice.h"

#include "app/host.h"
#include "app/options.h"
#include "app/wav_writer.h"
#include "devices/sound.h"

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

void write_sound_block() { write_wav_block(sound_block(), block_samples); }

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
