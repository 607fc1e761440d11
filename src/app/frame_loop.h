#pragma once
// The program's frame loop: the machine's frames (machine.h) with what the
// program does between them: the menus and the debugger, the emulator's own
// keys, pause, rewind, the present and the pacing on the host's 50 Hz tick.

// The loop's start (keyboard, timer, sound, screen, reset), then one frame at
// a time; frame_loop is the two together and never returns. Tests and the
// benchmark drive frames themselves. run_frame is false when the run is
// paused: no frame ran, only the keys and the picture were served.
void frame_loop_start();
bool run_frame();
// The last run_frame stepped back in time instead of running (rewind): it
// is not recorded for the rewind ring.
bool frame_rewound();
// After a snapshot is restored: pacing counts from the restored tick, and
// the next frame is presented.
void resync_frame_pacing();
// Instead of run_frame while the rewind keys are held.
void rewind_frame();
[[noreturn]] void frame_loop();

// The next frame steps back in time instead of running (the rewind key,
// held, asks for it at every frame).
void request_rewind();

// Wait for a new tick at each frame end (the options menu's "Vitesse exacte").
extern bool frame_pacing;
// Whether frames wait for the tick now: frame_pacing, unless a tape is being
// read fast (app/fast_tape.h).
bool frames_paced();

// The menus and the debugger, served between two frames when the machine
// posts frame_state.menu_request. The user interface installs them, so
// that the loop never calls into the menus or the debugger by name.
struct MenuHandlers {
    void (*main_menu)();
    void (*options_menu)();
    void (*debugger)();
    void (*slot_list)();  // the save slots' list, from its key
};
// A request whose handler is missing closes at once.
void install_menu_handlers(const MenuHandlers& handlers);
// The slot list's key: the list served at once, between frames, with the
// keyboard handed over as for the menus.
void open_slot_list();
