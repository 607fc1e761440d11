#pragma once
// The frame the emulator's dialogs run in, drawn into the emulated picture
// and scaled with it (dialog_frame.cpp).
#include <allegro.h>

// Runs dialog over the picture with the focus on object focus, until an
// object closes it: that object's index, or -1 for Escape and for a window
// asked to close. The picture under dialog[0] (its frame) is put back.
int run_picture_dialog(DIALOG* dialog, int focus);
