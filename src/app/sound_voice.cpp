#include "app/sound_voice.h"

#include "app/frame_loop.h"
#include "app/host.h"
#include "app/options.h"
#include "app/sound_output.h"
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

// Frames run back to back (warp, a tape read fast) would play as a garble
// of blocks overwritten before they are heard, and pile up behind the
// voice: the voice plays silence until the frames are paced again, and then
// starts again behind the writer.
void write_sound_block()
{
    write_wav_block(sound_block(), block_samples);
    const bool mute = !frames_paced();
    if (mute != sound_output.muted) {
        sound_output.muted = mute;
        if (mute)
            host.sound_changed(0, sound_length);
        else
            resync_sound_voice();
        return;
    }
    if (!mute)
        host.sound_changed(sound.write_block * block_samples, block_samples);
}

void sync_sound_voice()
{
    if (!sound_on || sound_output.muted)
        return;
    if (sound.write_block == 0)
        host.sound_position(4 * block_samples);
    else if (sound.write_block == 4)
        host.sound_position(0);
}

void resync_sound_voice()
{
    host.sound_changed(0, sound_length);
    if (sound_on && !sound_output.muted)
        host.sound_position(((sound.write_block + 4) % sound_blocks) * block_samples);
}

void set_sound_volume(int volume)
{
    sound_output.volume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    host.sound_changed(0, sound_length);
}

void silence_sound()
{
    sound.write_block = (sound.write_block + 1) % sound_blocks;
    sound.samples.fill(0x7F);
    sound.events.fill(empty_event);
    host.sound_changed(0, sound_length);
    host.rest(300);
}
