#pragma once
#include <string>
// The run as a whole: counting frames against --frames and --exit-on, and the
// one way out of the program, which writes what the flags asked for at exit.

extern long frames_run;

// The last frame a run can be asked to reach (--frames' largest value);
// nothing scripted may come later.
constexpr long largest_frame = 1000000000L;

// Called by the frame loop after every frame.
void frame_finished();
// Run by frame_finished first, after every finished frame (the debugger's
// --watch installs itself); none at start.
void set_frame_end_service(void (*service)());

// Subsystems register what must happen at exit (screenshot, sound file,
// closing the tape), as many as they need; steps run in the order they were
// added. They must not need the display: they also run when it has gone.
void add_exit_step(void (*step)());

// An exit step or an output that could not write what the user asked for
// calls this after its message: a run that would have ended with status 0
// ends with output_failure_status, and a headless run ends at the next
// frame end.
void report_output_failure();
bool output_failure_reported();
constexpr int output_failure_status = 1;

// --screenshot and --dump-ram are tried before the first frame: a path that
// cannot be written ends the run there, as --wav's does.
void check_outputs_at_start();

// The eight RAM banks as 131072 raw bytes (--dump-ram); a failure is
// reported on the error stream and fails the run.
void write_ram_dump(const std::string& path);

// Exit status of a headless run whose --exit-on value never came.
constexpr int exit_on_timeout_status = 3;

[[noreturn]] void end_program(int status);
// The exit steps and the RAM dump without closing the host, then _exit: for
// a display that went away, whose library must not be called again.
[[noreturn]] void end_program_without_display(int status);

// SIGINT, SIGTERM and SIGHUP only note the signal; the frame loop ends the
// run between frames through end_program with status 128 + the signal, and
// every wait for a key (menus, the debugger) backs out when one came.
// SIGPIPE is ignored. Called again after the library installs its own.
void catch_stop_signals();
// The number of the stop signal received, 0 if none.
int stop_signal();
// Between frames: ends the run after a stop signal, or a headless run whose
// output failed.
void end_if_stopped();
