#pragma once
// The X server can go away under a window run (the session ends, the server
// is killed). Xlib then calls its I/O error handler, on whichever thread made
// the call, and a library call after that fails or aborts. Ours ends the run
// with a one-line message and status 1, after writing every output the flags
// asked for (the exit steps need no display), and never calls the library
// again.
void watch_display();
// On the program thread between frames and in every wait for a key: ends
// the run there if the display was lost.
void end_if_display_lost();
