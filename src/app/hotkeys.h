#pragma once
// The emulator's own keys: PC keys that drive the program (pause, warp, full
// screen, screenshots, resets, window scale, quick save and load, rewind) rather than the machine. They
// sit on keys no MO6 key uses by default: F7, F8, F11, F12 and Alt combinations
// (Escape, F9 and F10 stay the menu keys of the keyboard part).
//
// One row per action, in the order of HotkeyAction: its name in the settings
// file, its default keys and what it does. A press of a bound combination
// queues the action, which runs between two frames; the combination's key
// never reaches the machine until it is let go. Alt is the modifier: while it
// is down it counts as up for the machine, and an Alt pressed and let go with
// no other key meanwhile reaches the machine as a tap, so a remap.key that
// gives an MO6 key to Alt still works.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class HotkeyAction : std::uint8_t {
    FullScreen,
    Screenshot,
    Pause,
    Warp,
    SoftReset,
    HardReset,
    ScaleUp,
    ScaleDown,
    QuickSave,
    QuickLoad,
    Rewind,
    UndoLoad,
    Slot1,
    Slot2,
    Slot3,
    Slot4,
    Slot5,
    Slot6,
    Slot7,
    Slot8,
    Slot9,
    Keys,
    SlotList,
    count,
};
constexpr int hotkey_count = static_cast<int>(HotkeyAction::count);

// Modifier bits of a combination. Alt and Shift must be held exactly as the
// combination says (Alt+R is not Alt+Shift+R); Ctrl, joystick 0's fire, only
// counts when the combination names it.
constexpr std::uint8_t mod_alt = 1, mod_shift = 2, mod_ctrl = 4;

struct KeyCombo {
    std::uint8_t code = 0;  // PC key code as the keyboard part names keys; 0 unbound
    std::uint8_t modifiers = 0;
    bool operator==(const KeyCombo&) const = default;
};

// An action has up to two combinations (F11 or Alt+Enter).
constexpr int combos_per_action = 2;
using HotkeyKeys = std::array<KeyCombo, combos_per_action>;

struct HotkeyRow {
    HotkeyAction action;
    const char* name;          // in the settings file: "fullscreen = F11, Alt+Enter"
    const char* default_keys;  // in the form hotkey_bind reads
    // Held actions (rewinding) run at every frame start while the combination
    // stays down; the others once per press.
    bool while_held;
    void (*handler)();
    const char* help;          // what it does, for --help and the settings file
};

extern const std::array<HotkeyRow, hotkey_count> hotkey_rows;
// The combinations in force, by action.
extern std::array<HotkeyKeys, hotkey_count> hotkey_keys;

// "Alt+Shift+R", "F11", "Alt+=": modifiers Alt, Shift, Ctrl joined by '+',
// then a key name of the key scripts (RETURN, EQUALS, F12, 0x57, ...) or
// one of the characters = and -. Any case. False on a bad key text.
bool parse_key_combo(std::string_view keys_text, KeyCombo& combo);
// The combination in the same form ("Alt+Shift+R").
std::string key_combo_name(const KeyCombo& combo);

// Rebinds an action by its settings name to a comma-separated list of up to
// two combinations, or "none". False (nothing changed) on an unknown action
// or a bad key text.
bool hotkey_bind(std::string_view action, std::string_view keys_text);
// The same, with the reason when refused: an unknown action ("no such
// action"), a bad key text ("bad keys"), a menu key (Escape, F9, F10), or a
// combination that an earlier binding gave another action. A combination
// that another action holds by default moves to this one.
std::string hotkey_rebind(std::string_view action, std::string_view keys_text);
// Every action back to its default keys, with no press remembered.
void hotkeys_reset_defaults();
// The keys of an action as the settings file and --help show them.
std::string hotkey_keys_text(HotkeyAction action);
// One line per action, "  F11, Alt+Enter      full screen on or off", with
// the keys in force.
std::string hotkey_help();

// The keyboard sampling calls hotkey_scan whenever the host keys may have
// changed: it finds new presses of bound combinations and queues them.
void hotkey_scan();
// The machine's view of a PC key code (as host.key_down takes it): up while
// Alt is held or while the key of a fired combination stays down; Alt's tap
// down for its frames.
bool machine_key_down(std::uint8_t pc_code);
// Between frames: runs the queued actions and the held ones.
void serve_hotkeys();
// At each frame end: ages Alt's tap. True when the machine's view of the
// keys changed.
bool hotkey_end_frame();
