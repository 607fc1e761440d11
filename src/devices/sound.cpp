#include "devices/sound.h"

bool sound_on = false;

void start_sound() {}
void post_sound_event(std::uint32_t) {}
void fill_sound_block() {}
void sync_sound_voice() {}
void silence_sound() {}
