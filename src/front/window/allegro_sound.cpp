// The Allegro host's sound: one voice looping over a loop of its own, the
// mixer's buffer through the output level (gain and volume), which the
// program thread keeps writing while the library plays it.
#include <allegro.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "app/options.h"
#include "app/run_control.h"
#include "app/sound_output.h"
#include "front/window/allegro_devices.h"

static SAMPLE loop_sample;
static int voice = -1;
static const std::uint8_t* mixed = nullptr;
static std::vector<std::uint8_t> played;

// The sound libraries underneath report a missing device on the error
// stream; a machine without sound runs silent, so they are kept quiet.
static int quiet_install_sound()
{
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0)
        dup2(null, 2);
    const int result = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (null >= 0)
        close(null);
    return result;
}

// Once, where the user looks: the options menu alone would only show "pas
// de son" chosen. --sound off asked for silence and hears no word of it.
static void tell_no_sound()
{
    if (!options.sound)
        return;
    std::fprintf(stderr, "mo6box: no sound device could be opened; the machine runs silent\n");
    show_message("no sound device: silent");
}

bool allegro_start_sound(std::uint8_t* samples, int length, int frequency)
{
    // With no device the call succeeds with no driver at all.
    if (quiet_install_sound() != 0 || !digi_driver || digi_driver->id == DIGI_NONE) {
        tell_no_sound();
        return false;
    }
    mixed = samples;
    played.assign(static_cast<std::size_t>(length), 128);
    loop_sample = SAMPLE{};
    loop_sample.bits = 8;
    loop_sample.stereo = 0;
    loop_sample.freq = frequency;
    loop_sample.priority = 255;
    loop_sample.len = static_cast<unsigned long>(length);
    loop_sample.loop_start = 0;
    loop_sample.loop_end = static_cast<unsigned long>(length);
    loop_sample.data = played.data();
    lock_sample(&loop_sample);
    voice = allocate_voice(&loop_sample);
    if (voice < 0) {
        tell_no_sound();
        return false;
    }
    voice_set_frequency(voice, frequency);
    voice_set_playmode(voice, PLAYMODE_LOOP);
    voice_start(voice);
    return true;
}

void allegro_sound_position(int sample)
{
    if (voice >= 0)
        voice_set_position(voice, sample);
}

void allegro_sound_changed(int first, int count)
{
    if (voice >= 0 && first >= 0 && count >= 0 && first + count <= static_cast<int>(played.size()))
        output_samples(mixed + first, played.data() + first, count);
}
