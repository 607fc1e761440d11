#pragma once
// The machine's sound block out to the PC: the host's looping voice over
// the machine's sample buffer, and the --wav file.

// Starts the host voice (silent when there is none, without a message) and
// the --wav file; sound_on follows the voice, or the file. False when the
// file cannot be made (the message is out).
bool start_sound();
// After each frame: the block the machine just mixed, into the --wav file
// and to the host's voice (silence while frames are not paced).
void write_sound_block();
void sync_sound_voice();
// After a snapshot is restored: the voice put back four blocks behind the
// restored writer, as sync_sound_voice keeps it.
void resync_sound_voice();
// The volume of what the host plays, 0..100 (values outside are brought in).
void set_sound_volume(int volume);
// Before a menu or the debugger: silent buffer, empty slots, 300 ms pause.
void silence_sound();
