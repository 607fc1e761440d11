#pragma once
// The debugger's one hold on the running machine. While `active` is set, the
// frame's bursts run through a checked loop that calls `before` ahead of each
// instruction and `after` behind it; either may stop the machine there (it
// opens the console and returns when the user goes on), and the burst then
// carries on exactly where it was. With `active` clear the bursts are the
// plain loop: nothing is looked at per instruction.
struct DebugHook {
    bool active;
    void (*before)();
    void (*after)();
};

extern DebugHook debug_hook;
