#pragma once
// The debugger console (F10). The emulation stops between two frames and the
// console shows the 6809's registers with the top of its stack and a listing
// of sixteen instructions from PC, then takes one-letter commands: step one
// instruction, run until PC passes a point, show the emulated screen or the
// system PIA and gate-array registers, set PC, load an S-record file, open
// the memory manager. Instructions run here outside the frame loop: they
// count their cycles into frame_cycles, but no interrupt is taken, nothing is
// rendered and the keyboard is not polled.
#include <cstdint>

// Returns when q (or Escape) is pressed.
void debugger_console();
// The frame loop's debugger: the text screen, the console, then the
// picture back.
void debugger_session();

// One pass's screen: help, the stop's reason, registers, listing.
void show_console_pass();

// The machine stood still from since_tick to now: the host-tick timers
// (the 80-column switch) come that many ticks later.
void hold_host_timers(std::uint32_t since_tick);

// The register block at rows 1 to 7, at the current colours.
void show_registers();

// Executes instructions until low < PC <= low + 8 (at least one), or until
// Escape is pressed. False when the run was stopped by Escape.
bool run_until_past(std::uint32_t low);
