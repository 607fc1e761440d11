#pragma once
// The emulated MO6 as the program above it drives it: one frame at a time,
// each of which can stop at an instruction boundary and go on from there.
//
// What the machine needs from the PC comes in as values (media as bytes,
// tick_count) or through the hooks its subsystems declare and the program
// fills in (keyboard_hooks, mouse_hooks, screen_hooks, io_hooks). What it
// gives out are values: the surfaces and PC palette (video/surfaces.h), the
// sound block (devices/sound.h) and the requests of frame_state.
#include <cstdint>

// Where a frame stands between two calls of machine_frame.
struct FramePosition {
    bool running;    // a frame was begun and has not ended
    int line;        // 0..299; 300 is the frame's tail after the last line
    int step;        // the part of the line: 0 its start, 1..3 its three bursts
    bool rendering;  // this frame redraws the whole picture in raster order
    bool tail_begun; // the 80-column switch and the frame interrupt are done
};

struct MachineRun {
    FramePosition position;
    bool stop_requested;  // machine_request_stop; cleared as the frame stops
};

extern MachineRun machine_run;

// The banks of emulated memory, allocated on the first call only (later
// calls keep them) and filled with their power-on values (ROM and monitor
// 0xFF, RAM 0xAA, cartridge and I/O page 0), then the initial mapping and
// the registers' start values. report is given each bank's line as it is
// allocated ("Allocated 16ko ROM Bank[0]"), or the line of the bank that
// could not be, with failed set: nothing is filled then, and the result is
// false.
bool machine_allocate_banks(void (*report)(const char* line, bool failed));

// Power on: the screen for the display mode, the reset, no request pending,
// the next frame begun from its first line.
void machine_start();

// Runs the frame on from where it stands. True when the frame ended (its
// sound block mixed); false when a stop was requested: the machine stands
// at an instruction boundary, and the next call goes on from there exactly.
bool machine_frame();

// Callable from anywhere, a debugger hook or an instruction's store
// included. While the debugger's hook checks every instruction
// (frame/debug_hook.h) the bursts run one instruction at a time and the frame
// stops after the instruction running ends; the plain bursts, which look at
// nothing per instruction, stop at the end of the burst running (at most 40
// cycles on), and so do the stretches a hook leaves unchecked.
// Between bursts or frames the stop comes before the next instruction.
void machine_request_stop();
