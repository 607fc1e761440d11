#pragma once
// The main menu (Escape) and the options menu (F9), drawn over the emulated
// screen between two frames.
void main_menu();
void options_menu();
