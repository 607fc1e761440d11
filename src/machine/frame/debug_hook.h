#pragma once
// The debugger's one hold on the running machine. While `active` is set, the
// frame's bursts run through a checked loop that calls `before` ahead of an
// instruction and `after` behind it; either may stop the machine there (it
// opens the console and returns when the user goes on), and the burst then
// carries on exactly where it was. With `stops` null every instruction is
// checked; otherwise only those at the addresses it marks and the one after
// `check_next` was set, and the instructions between run at the speed of a
// plain burst. With `active` clear the bursts are the plain loop: nothing is
// looked at per instruction.

struct StopMap;  // cpu/execute.h

struct DebugHook {
    bool active = false;
    void (*before)() = nullptr;
    void (*after)() = nullptr;
    const StopMap* stops = nullptr;
    bool check_next = false;
};

extern DebugHook debug_hook;
