#pragma once
// The run as a whole: counting frames against --frames and --exit-on, and the
// one way out of the program, which writes what the flags asked for at exit.

extern long frames_run;

// Called by the frame loop after every frame.
void frame_finished();

// Subsystems register what must happen at exit (screenshot, sound file,
// closing the tape); steps run in the order they were added.
void add_exit_step(void (*step)());

// An exit step that could not write what the user asked for calls this: a
// run that would have ended with status 0 ends with output_failure_status.
void report_output_failure();
constexpr int output_failure_status = 1;

// Exit status of a headless run whose --exit-on value never came.
constexpr int exit_on_timeout_status = 3;

[[noreturn]] void end_program(int status);
