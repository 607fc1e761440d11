#pragma once
// The MO6 keyboard matrix and the two joysticks, played by the PC keyboard.
//
// The monitor ROM scans the 64-key matrix through port B of the system PIA
// (0xA7C1): it writes a key number into bits 1..6 and reads bit 7, which is 0
// while that key is down. The joysticks hang on the game PIA: port A
// (0xA7CC) carries the four directions of each stick (bits 0..3 stick 0: up,
// down, left, right; bits 4..7 stick 1), port B (0xA7CD) the fire buttons in
// bits 6 and 7; every line is active low.
//
// Host keys are named by PC key code: 0x01..0x7F a set-1 scan code, down
// when either twin (plain or E0-prefixed) is down; 0x80..0xFF the E0-prefixed
// key (code - 0x80) alone; 0x00 no key. The mapping is positional: a key
// counts by where it sits, whatever its legend on the user's layout.
#include <array>
#include <cstdint>
#include <string>

#include "devices/gamepad.h"

// What the host keys make of the machine's lines. Sampling runs at every
// line, keys change a few times a second: the lines are recomputed only when
// the host's change count moves.
struct KeyLines {
    bool valid;
    std::uint32_t changes;    // the host's count they were computed at
    std::uint64_t matrix;     // bit n: MO6 key 2n down
    std::uint8_t joystick_a;  // game PIA port A, active low
    std::uint8_t joystick_b;  // game PIA port B: fire buttons in bits 6, 7
    std::uint8_t menu;        // bits 0..2: Escape, F9, F10 down
};

// The keyboard owns no latch of the machine (the lines it drives live in the
// PIAs): its tables map host keys, and its lines are the host's keys as last
// seen. Of all this only sample_number, the clock of the mouse's click
// latch, belongs to a snapshot.
struct KeyboardState {
    // PC key code per MO6 key number (port B value with bits 0 and 7
    // cleared: only the 64 even entries below 0x80 are ever consulted).
    std::array<std::uint8_t, 256> key_table;
    // Joystick slots: 0 up, 1 down, 2 left, 3 right, 4 fire.
    std::array<std::array<std::uint8_t, 5>, 2> joystick_keys;
    bool tables_ready;  // built once, by the first keyboard_sample
    KeyLines lines;
    std::uint64_t sample_number;  // samplings since start
    // The host's change count when the mouse queue was last drained
    // (key_lookup may have brought the lines up to date since).
    std::uint32_t mouse_changes;
    // A menu key that is still down when the frame loop comes back from the
    // request it posted (the key that closed the dialog, say) must not post
    // the request again: it is ignored until it has been seen up once.
    bool request_posted;
    std::uint8_t ignored_until_up;
};

extern KeyboardState keyboard;

constexpr std::uint8_t pc_escape = 0x01, pc_f9 = 0x43, pc_f10 = 0x44;

// The default tables: the US positions, the keypad's two joysticks.
void default_key_tables();
// The PC key code the defaults give MO6 key number (its even index).
std::uint8_t default_key_code(std::uint8_t number);
// The entries of a remap file's text, over the tables as they stand:
// 'K' index code, '1' slot code, '2' slot code, numbers read as "%x %x".
void apply_remap_text(const std::string& text);

// What the sampling asks of the PC, filled in by the program above. Unset,
// no key is ever down and the default tables stand.
struct KeyboardHooks {
    // A count that moves whenever a key or mouse button may have changed:
    // the lines are recomputed only then.
    std::uint32_t (*input_changes)();
    // The machine's view of a PC key code.
    bool (*key_down)(std::uint8_t pc_code);
    // Called as the lines are recomputed, before the keys are read.
    void (*keys_read)();
    // Called over and over while the machine stands still until a held
    // menu key is released, unless quit_requested says the run is ending.
    void (*wait_key)(std::uint8_t pc_code);
    bool (*quit_requested)();
    // At the first sampling: the tables filled in (default_key_tables and
    // whatever remapping the program brings).
    void (*load_tables)();
    // Gamepad pad (0 or 1) as last polled; false with no gamepad driver.
    bool (*gamepad)(int pad, GamepadState& state);
};
extern KeyboardHooks keyboard_hooks;

// Set at every read of the matrix by the machine; the program clears it.
extern bool keyboard_scanned;

// Polls the host keys: the menu keys (Escape, F9, F10 post menu_request 1,
// 2, 3 once released), the key line of port B and both joystick ports.
// Called at every line start and twice more per frame by the frame loop.
void keyboard_sample();

// To be called after keyboard.key_table or keyboard.joystick_keys change (load_key_tables
// does): the sampling keeps what they give until the host's keys change.
void key_tables_changed();

// Forgets which menu keys are being ignored until released.
void reset_menu_keys();

// Port B value with bit 7 replaced by the line of key (value & 0x7E): 0
// while its PC key is down. io_write calls it on every port B data write.
std::uint8_t key_lookup(std::uint8_t value);
// Bit n set at every look-up of matrix line n, for whoever waits for the
// machine to read a key (typed text); nothing here clears it.
extern std::uint64_t keyboard_lookups;
