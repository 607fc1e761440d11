#pragma once
// The main menu (Escape) and the options menu (F9), modal dialogs drawn over
// the emulated screen between two frames: the machine is frozen while one is
// open. Each is split into the dialog run (ui/dialogs.h) and a pure action,
// the closing object's index in and machine state out, so that every choice
// can be exercised without a window.

// Objects of the main dialog. The disk button is disabled and has no exit
// flag: the machine has no floppy drive.
constexpr int main_disks = 4, main_tape = 5, main_cartridge = 6, main_options = 7, main_quit = 8,
              main_back = 9, main_eject_cartridge = 10;
// Objects of the options dialog; radio groups 1 (speed), 2 (sound) and 3
// (fast tape loading), and the volume's slider (in steps of
// volume_slider_step).
constexpr int options_restart = 3, options_hard_reset = 4, options_exact = 5, options_fast = 6,
              options_sound = 7, options_silent = 8, options_back = 9, options_fast_tape = 10,
              options_normal_tape = 11, options_volume = 13;
constexpr int volume_slider_step = 5;

// Hands the two menus and the debugger to the frame loop.
void install_menus();

void main_menu();
void options_menu();

// The action of the main menu's result; "QUITTER" ends the program with
// status 0.
void main_menu_action(int result);
// The options radios from frame_pacing, sound_on and fast tape loading,
// and the volume's slider, before each opening.
void prepare_options_dialog();
// After any close, Escape included: the radios back into frame_pacing,
// sound_on and fast tape loading, the slider into the volume, then the
// result's reset, then the full redraw.
void options_menu_action(int result);
