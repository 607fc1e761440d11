#pragma once
// Files dropped onto the window from a file manager (the XDND protocol,
// version 5). Allegro 4 takes no drops and keeps the window's events to its
// own thread, so the window names a proxy of ours (XdndProxy): an unmapped
// window on a connection of our own, which gets the drag's messages and the
// dropped list (text/uri-list) and is read by the program thread alone.

// After each set_gfx_mode: marks the window as a drop target. False when
// the display cannot be reached (drops are then not offered).
bool accept_drops();
// Once a frame: answers the drag's messages; the local files of a finished
// drop go to insert_dropped_file, in their order, and the drop counts as
// done (XdndFinished) when one of them was taken.
void poll_drops();
