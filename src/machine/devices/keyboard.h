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

// Defaults, then "remap.key" from the current directory when it opens:
// 'K' index code, '1' slot code, '2' slot code, numbers read as "%x %x".
// Only the first megabyte of the file is read.
void load_key_tables();
void load_key_tables(const char* path);
// The entries of a remap file's text, over the tables as they stand.
void apply_remap_text(const std::string& text);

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
