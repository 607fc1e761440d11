#pragma once
// Help with the keys: where each of the 64 MO6 keys sits on the machine's
// keyboard, which PC key plays it under the tables in force (the defaults
// and remap.key), and the emulator's own keys as the settings bound them.
// The window draws it as a picture (key_picture); --print-keys prints the
// same as the table README carries.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One key of the MO6 keyboard. Positions are in quarters of a key: x from
// the left edge, row 0 the function keys, 5 the space bar.
struct KeyCap {
    std::uint8_t number;  // the key number the monitor writes into port B
    const char* legend;   // as the free firmware types it
    std::uint8_t row, x, width;
};
extern const std::array<KeyCap, 64> key_caps;
// The keyboard's width in quarters of a key.
constexpr int key_columns = 76;

// A PC key code (keyboard.h) in a few letters, for a key cap ("Q", "Ent",
// "Up"), in the language of the menus; "" for no key.
std::string pc_key_label(std::uint8_t code, bool in_english);
// The same in words, as README names keys ("Up arrow (also keypad 8)").
std::string pc_key_name(std::uint8_t code);

// The settings name of the emulator's key that a PC key code goes to
// instead of the machine ("menu" for Escape, F9 and F10): the keys of
// combinations without modifiers win over the machine's. Null for none.
const char* key_taken_by(std::uint8_t code);

// A line of the emulator's own keys: the keys in force, what they do.
struct KeyHelpLine {
    std::string keys, what;
};
// The menu keys, the emulator's keys (the nine slots on one line while
// they keep Alt+1 .. Alt+9) and the two joysticks; brief: the picture's
// short texts in the language asked for, else README's English.
std::vector<KeyHelpLine> key_help_lines(bool in_english, bool brief);

// The whole table in Markdown: every MO6 key with its PC key, then the
// emulator's keys. README's table is this text for the default keys.
std::string key_table_text();

// The window's picture of the keys, shown until F1, Escape or the help key
// closes it; null where there is no window (headless runs, the browser).
extern void (*key_picture)();
// The help key's action: the picture, with the machine's keyboard and sound
// taken away while it shows.
void show_keys();
