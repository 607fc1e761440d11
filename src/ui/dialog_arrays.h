#pragma once
// The DIALOG arrays of the dialogs, for the ui/ files that run them.
// Includes the library: only ui/ includes this header.
#include <allegro.h>

#include "ui/dialogs.h"

extern DIALOG main_dialog[];
extern DIALOG options_dialog[];
extern DIALOG cassette_dialog_objects[];
extern DIALOG slot_dialog[];  // slot_dialog.cpp

DIALOG* dialog_of(DialogId id);

// The dialog of a headless run, driven by the --keys script's key presses.
int headless_dialog(DialogId id);
