#pragma once
// The emulator's dialogs (main menu, options, cassette, save slots) and the
// library's file chooser, reached through two hooks that carry no library
// header, so that the menu and device logic runs, and is tested, without a
// window. The dialogs themselves are the GUI library's DIALOG arrays, drawn
// over the emulated picture in its own palette indexes (dialog_frame.cpp).
#include <cstddef>
#include <cstdint>
#include <string>

enum class DialogId : std::uint8_t { Main, Options, Cassette, Slots };

// Runs a dialog as a pop-up: the keyboard buffer emptied, GUI colours 19 and
// 20, the picture under the dialog put back when it closes. Returns the index
// of the object that closed it, or -1 for Escape. A headless run has no
// window: the dialog takes the shortcut keys of the --keys script instead,
// and closes as with Escape when the script has nothing left.
extern int (*run_dialog)(DialogId id);

// The library's file chooser: path (size bytes, NUL-terminated) is where it
// starts and, when the user confirms, receives the choice; false when the
// user cancels. A headless run takes the next file of the key script's
// "file" lines, and cancels without one.
extern bool (*choose_file)(const char* title, char* path, std::size_t size, const char* ext);

// The dialogs' texts and shortcuts in English, or back in French (the
// arrays' own); the choosers' titles follow.
void set_dialog_language(bool in_english);
const char* tape_chooser_title();
const char* cartridge_chooser_title();
const char* chooser_cancel_text();
// The object a dialog opens with the focus on: its first button or radio
// that is not disabled.
int first_enabled_object(DialogId id);

// Puts back the library's two hooks (tests replace them with scripts).
void use_library_dialogs();

// The D_SELECTED flag of a dialog object (the radios of the options dialog);
// select_object sets the object's flags word to D_SELECTED or to 0.
bool object_selected(DialogId id, int object);
void select_object(DialogId id, int object, bool on);
// A slider's value (d2), and setting it.
int slider_value(DialogId id, int object);
void set_slider_value(DialogId id, int object, int value);

// What a dialog run in the window did, as the keys of a "dialog" line that
// make the headless dialog of a replay do the same: the shortcut of each
// radio chosen in it (before: dialog_choices as it opened), then that of the
// object that closed it, or Escape (\e) for Escape and for an object with no
// shortcut, RETOUR, which every menu treats as Escape.
std::uint32_t dialog_choices(DialogId id);
std::string dialog_replay_keys(DialogId id, std::uint32_t before, int result);
