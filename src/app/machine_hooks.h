#pragma once
// The machine's hooks (keyboard, mouse, screen, I/O log) filled in by the
// program: each goes to the host table as it stands when called, or to the
// program's own part (the emulator's keys, the remapping file, Spy.txt).
// Both hosts connect it when they are chosen.
void connect_machine_hooks();
