#pragma once
// The main menu's tape and cartridge choices: the dialog, the file chooser,
// then the image put in.

// The objects of the cassette dialog that close it.
constexpr int cassette_play = 2, cassette_rewind = 3, cassette_record = 4, cassette_back = 5, cassette_eject = 6;

// What the dialog's closing object does (-1: Escape).
void cassette_action(int result);
// Runs the cassette dialog from the main menu, then its action; the
// dialog's result.
int cassette_dialog();

// The main menu's "Mémo 5..." choice: the file chooser, then the load.
void load_memo5();

// Takes the tape or the cartridge out and says so on the picture (or that
// there was none).
void eject_tape_with_message();
void eject_cartridge_with_message();
