#pragma once
// The settings file: $XDG_CONFIG_HOME/mo6box/mo6box.ini (by default
// ~/.config/mo6box/mo6box.ini), an ini text for the user to edit:
//
//   [window]      scale = 1..8, fullscreen = yes | no
//   [machine]     speed = exact | fast, sound = on | off, rom_dir = DIR,
//                 fast_tape = on | off, volume = 0..100
//   [hotkeys]     fullscreen = F11, Alt+Enter   (one line per action)
//   [joystick 0]  pad = 0, sticks = 0, last, fire = 0   (and [joystick 1])
//   [recent]      tape = PATH, cartridge = PATH   (newest first, 8 of each)
//
// '#' and ';' start comment lines. Read once at start, before the flags,
// which override it. A bad line is warned of with the file and line number
// and skipped; the program starts all the same. The options menu's speed and
// sound, when changed in a window run, are written back for the next run.
#include <string>

struct Settings {
    std::string path;  // the file of this run; empty: none (no XDG_CONFIG_HOME nor HOME)
};
extern Settings settings;

// Where the settings file is, from the environment; empty when neither
// XDG_CONFIG_HOME nor HOME is an absolute path.
std::string settings_path();

// Reads the file into the options and the hotkey and joystick bindings. A
// missing file is no error. Warnings go to the error stream. Returns the
// number of lines skipped.
int read_settings(const std::string& path);

// After the options menu: writes speed, sound, fast tape loading and volume
// to the settings file if the menu changed them (window runs). The rest of the file is kept as it was; a
// file that does not exist yet is written in full with every setting in force.
void remember_menu_choices(bool speed_changed, bool sound_changed, bool fast_tape_changed = false,
                           bool volume_changed = false);

// After a tape or cartridge is chosen: the [recent] section rewritten with
// the list in force (app/recent_media.h), every other line kept as it was.
void remember_recent_media();

// The whole file as remember_menu_choices first writes it: every setting in
// force.
std::string settings_text();
