#pragma once
// Command-line flags. With none given the program behaves exactly as the
// machine's own start-up: banner, key wait, window, menus, debugger.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Options {
    bool headless = false;     // null host: no window, no sound, no key wait
    bool realtime = false;     // headless runs paced at 50 frames a second
    bool fullscreen = false;
    bool bench = false;        // headless, pacing off, prints speed at exit
    int scale = 2;             // window scale
    bool fast = false;         // the window runs as fast as possible ("a donf...")
    bool sound = true;         // the window starts with sound ("son")
    bool fast_tape = true;     // a tape being read runs the machine as fast as it goes
    int volume = 100;          // of the sound played, 0..100
    long frames = -1;          // stop after this many frames (exit 0); -1 never
    std::string rom_dir;       // the one directory of the six ROM images; empty: searched
    std::string rom_dir_from = "--rom-dir";  // where rom_dir was given, for messages
    std::string screenshot;    // PNG of the emulated screen at exit
    bool screen_checksum = false; // prints a checksum of the screen's palette indexes at exit
    std::string tape, cart;    // inserted at start
    std::string keys;          // scripted host key events
    std::string type_text;     // typed into the machine once it reads its keyboard
    std::string type_file;     // the same from a file, after type_text
    std::string console_log;   // headless: each debugger screen shown, as text
    std::string wav;           // mixed sound stream
    std::string dump_ram;      // eight RAM banks at exit
    std::string load_state;    // snapshot (.m6s) restored at start
    std::string save_state;    // snapshot written at exit
    std::string record_keys;   // the keys pressed, as a --keys script
    std::string language;      // "fr" or "en" for the menus; empty: by the locale
    bool exit_on = false;      // end when the program stores exit_value at exit_address
    std::uint16_t exit_address = 0;
    std::uint8_t exit_value = 0;
    // The debugger's flags.
    std::string symbols;             // symbol file of mo6asm --symbols
    std::vector<std::string> breaks; // --break lines, set once the symbols are in
    int break_action = 2;            // headless, at the first hit: 0 dump, 1 exit, 2 console
    std::string trace;               // one line per instruction
    long trace_first = 0, trace_last = -1;
    bool debug_traps = false;        // a store to 0xA7FF stops in the debugger
    bool watch = false;              // reload the cartridge or tape when it changes on disk
    bool print_keys = false;         // print the MO6 keys' PC keys and the emulator's, then end
};

// Exit status of a headless run whose --break-action exit met a breakpoint.
constexpr int break_exit_status = 4;

extern Options options;

// Parses argv into options. On a bad flag prints one line and the usage on
// the error stream and exits with status 2; --help and --version exit 0.
// Words that are not flags are media files, taken by their extension.
void parse_options(int argc, char** argv);
void print_usage(std::FILE* out);

// Readers of the values that flags and settings share: each returns nullptr
// when the value was taken, else what it should have been.
const char* take_scale(const char* value);
const char* take_speed(const char* value);
const char* take_sound(const char* value);
const char* take_fast_tape(const char* value);
const char* take_volume(const char* value);
const char* take_rom_dir(const char* value);
const char* take_language(const char* value);

// The language of the menus, dialogs and choosers: --language or the
// settings' language, else French under a French locale or the C locale (C,
// C.UTF-8, POSIX, none set), so scripts and the machine's own texts stay as
// they are, and English under any other (LC_ALL, then LC_MESSAGES, then
// LANG).
bool menus_in_english();

// Strict readers of flag and settings values: the whole text must be the
// number, with no sign, space or second prefix. Hex takes an optional "$" or
// "0x" before its digits.
bool read_decimal(const char* text, long low, long high, long& value);
bool read_hex(const char* text, long high, long& value);
