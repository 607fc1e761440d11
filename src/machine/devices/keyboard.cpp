#include "devices/keyboard.h"

#include <cctype>
#include <string>

#include "frame/requests.h"
#include "devices/gamepad.h"
#include "devices/mouse.h"
#include "devices/io_registers.h"
#include "memory/pages.h"

KeyboardState keyboard{};

// The default matrix, by MO6 key number, as PC key codes (US legends).
static constexpr std::array<std::uint8_t, 64> default_keys = {
    0x31, 0x53, 0x24, 0x23, 0x16, 0x15, 0x08, 0x07,  // 00 N Del J H U Y 7 6
    0x32, 0x52, 0x25, 0x22, 0x17, 0x14, 0x09, 0x06,  // 10 M Ins K G I T 8 5
    0x33, 0x00, 0x26, 0x21, 0x18, 0x13, 0x0A, 0x05,  // 20 , -- L F O R 9 4
    0x34, 0x4D, 0x27, 0x20, 0x19, 0x12, 0x0B, 0x04,  // 30 . Right ; D P E 0 3
    0x39, 0x50, 0x30, 0x1F, 0x1A, 0x11, 0x0C, 0x03,  // 40 Space Down B S [ W - 2
    0x2D, 0x4B, 0x2F, 0x1E, 0x35, 0x10, 0x0D, 0x02,  // 50 X Left V A / Q = 1
    0x2C, 0x48, 0x2E, 0x3A, 0x1C, 0x0F, 0x0E, 0x29,  // 60 Z Up C Caps Enter Tab BS `
    0x2A, 0x36, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,  // 70 LShift RShift F1..F6
};

static constexpr std::array<std::array<std::uint8_t, 5>, 2> default_joystick_keys = {{
    {0x4C, 0x50, 0x4F, 0x51, 0x1D},  // keypad 5, 2, 1, 3; either Ctrl
    {0xB5, 0x48, 0x47, 0x49, 0x4E},  // keypad slash only, 8, 7, 9; keypad plus
}};

// One "%x" conversion as the C library reads it: leading white space, an
// optional sign and 0x prefix, at least one hex digit. The value is kept
// modulo 2^32, so a key code keeps the low bits it was written with; `fits`
// is false past 32 bits, so such an index or slot stays outside every table
// instead of wrapping into it.
static bool scan_hex(const std::string& text, std::size_t& at, std::uint32_t& value, bool& fits)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    auto hex_at = [&](std::size_t i) {
        return i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]));
    };
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
        hex_at(at + 2))
        at += 2;
    if (!hex_at(at))
        return false;
    std::uint32_t v = 0;
    fits = true;
    for (; hex_at(at); ++at) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
        fits = fits && v <= 0x0FFFFFFFu;
        v = v * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    value = negative ? 0u - v : v;
    return true;
}

// "%x %x\n": two numbers, then any white space.
static bool scan_entry(const std::string& text, std::size_t& at, std::uint32_t& first, bool& first_fits,
                       std::uint32_t& second)
{
    bool second_fits = true;
    if (!scan_hex(text, at, first, first_fits) || !scan_hex(text, at, second, second_fits))
        return false;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return true;
}

void default_key_tables()
{
    key_tables_changed();
    keyboard.key_table.fill(0);
    for (std::size_t i = 0; i < default_keys.size(); ++i)
        keyboard.key_table[2 * i] = default_keys[i];
    keyboard.joystick_keys = default_joystick_keys;
}

std::uint8_t default_key_code(std::uint8_t number)
{
    return number < 0x80 && !(number & 1) ? default_keys[number / 2] : 0;
}

void apply_remap_text(const std::string& text)
{
    key_tables_changed();
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at++];
        if (c != 'K' && c != '1' && c != '2')
            continue;
        std::uint32_t first = 0, second = 0;
        bool first_fits = true;
        if (!scan_entry(text, at, first, first_fits, second) || !first_fits)
            continue;
        if (c == 'K') {
            if (first <= 0xFF)
                keyboard.key_table[first] = static_cast<std::uint8_t>(second);
        } else if (first <= 4) {
            keyboard.joystick_keys[c - '1'][first] = static_cast<std::uint8_t>(second);
        }
    }
}

static std::uint32_t no_changes() { return 0; }
static bool no_key(std::uint8_t) { return false; }
static void no_scan() {}
static void no_wait(std::uint8_t) {}
static bool no_quit() { return false; }
static bool no_pad(int, GamepadState&) { return false; }

KeyboardHooks keyboard_hooks{
    .input_changes = no_changes,
    .key_down = no_key,
    .keys_read = no_scan,
    .wait_key = no_wait,
    .quit_requested = no_quit,
    .load_tables = default_key_tables,
    .gamepad = no_pad,
};
bool keyboard_scanned = false;

static bool pc_key_down(std::uint8_t code) { return keyboard_hooks.key_down(code); }

static constexpr std::uint8_t menu_codes[3] = {pc_escape, pc_f9, pc_f10};

void key_tables_changed()
{
    keyboard.lines.valid = false;
}

static void refresh_lines(std::uint32_t changes)
{
    if (keyboard.lines.valid && changes == keyboard.lines.changes)
        return;
    // The count is read first: a change during the reads moves it again.
    keyboard.lines.valid = true;
    keyboard.lines.changes = changes;
    keyboard_hooks.keys_read();
    keyboard.lines.matrix = 0;
    for (int n = 0; n < 64; ++n)
        if (pc_key_down(keyboard.key_table[2 * n]))
            keyboard.lines.matrix |= std::uint64_t{1} << n;
    // Pressed keyboard.lines, keys and gamepads together: bits 0..3 the directions,
    // bit 4 fire.
    std::uint8_t pressed[2] = {gamepad_lines(0), gamepad_lines(1)};
    for (int j = 0; j < 2; ++j)
        for (int n = 0; n < 5; ++n)
            pressed[j] |= pc_key_down(keyboard.joystick_keys[j][n]) ? 1 << n : 0;
    keyboard.lines.joystick_a = static_cast<std::uint8_t>(~((pressed[0] & 0x0F) | (pressed[1] & 0x0F) << 4));
    keyboard.lines.joystick_b = static_cast<std::uint8_t>((pressed[0] & 0x10 ? 0 : 0x40) | (pressed[1] & 0x10 ? 0 : 0x80));
    keyboard.lines.menu = 0;
    for (int i = 0; i < 3; ++i)
        keyboard.lines.menu |= pc_key_down(menu_codes[i]) ? 1 << i : 0;
}

static std::uint8_t lookup_in_lines(std::uint8_t value)
{
    const bool down = (keyboard.lines.matrix >> ((value >> 1) & 63)) & 1;
    return static_cast<std::uint8_t>((value & 0x7F) | (down ? 0x00 : 0x80));
}

std::uint64_t keyboard_lookups = 0;

std::uint8_t key_lookup(std::uint8_t value)
{
    keyboard_scanned = true;
    keyboard_lookups |= std::uint64_t{1} << ((value >> 1) & 63);
    refresh_lines(keyboard_hooks.input_changes());
    return lookup_in_lines(value);
}


void reset_menu_keys()
{
    keyboard.request_posted = false;
    keyboard.ignored_until_up = 0;
}

static void menu_keys()
{
    keyboard.ignored_until_up &= keyboard.lines.menu;
    if (!(keyboard.lines.menu & ~keyboard.ignored_until_up))
        return;
    // The three tests always run in this order: a later key overwrites the
    // request of an earlier one. The machine stands still while a key is
    // held, and each test reads the keys anew.
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1 << i);
        if (!(keyboard.lines.menu & bit) || (keyboard.ignored_until_up & bit))
            continue;
        while (pc_key_down(menu_codes[i]) && !keyboard_hooks.quit_requested())
            keyboard_hooks.wait_key(menu_codes[i]);
        request_menu(i + 1);
        keyboard.request_posted = true;
        refresh_lines(keyboard_hooks.input_changes());
        keyboard.ignored_until_up &= keyboard.lines.menu;
    }
}

// What the last full sampling left in the game ports, with what it read:
// while none of it has moved (no host change, no port or cell written since,
// no mouse event waiting, no menu key down) the host part of a sampling would
// write the same values again, and only the key line is looked up.
struct SettledPorts {
    bool valid;
    std::uint32_t changes;
    std::uint8_t game_ora, game_orb, game_ddra;
    int mouse_buttons;
};
static SettledPorts settled{};

static bool ports_settled(std::uint32_t changes)
{
    const SettledPorts& s = settled;
    return s.valid && keyboard.lines.valid && changes == s.changes && io_state.game_pia.ORA == s.game_ora &&
           io_state.game_pia.ORB == s.game_orb && io_state.game_pia.DDRA == s.game_ddra && mouse.buttons == s.mouse_buttons &&
           memory.io_page[0x7CC] == s.game_ora && memory.io_page[0x7CD] == s.game_orb && !mouse_busy();
}

// The mouse queue, the lines, the menu keys and the joystick ports.
static void sample_host(std::uint32_t changes)
{
    if (changes != keyboard.mouse_changes || mouse_busy()) {
        keyboard.mouse_changes = changes;
        mouse_poll(keyboard.sample_number);
    }
    refresh_lines(changes);
    if (keyboard.request_posted && !menu_pending()) {
        keyboard.request_posted = false;
        keyboard.ignored_until_up = keyboard.lines.menu;
    }
    if (keyboard.lines.menu)
        menu_keys();
    else
        keyboard.ignored_until_up = 0;

    io_state.game_pia.ORA = keyboard.lines.joystick_a & mouse_held_lines();
    memory.io_page[0x7CC] = io_state.game_pia.ORA;
    io_state.game_pia.ORB = keyboard.lines.joystick_b;
    memory.io_page[0x7CD] = io_state.game_pia.ORB;

    // A host change after `changes` was read moves the count: the next
    // sampling then sees it and samples in full.
    settled = SettledPorts{
        .valid = keyboard.lines.menu == 0 && !keyboard.request_posted,
        .changes = changes,
        .game_ora = io_state.game_pia.ORA,
        .game_orb = io_state.game_pia.ORB,
        .game_ddra = io_state.game_pia.DDRA,
        .mouse_buttons = mouse.buttons,
    };
}

void keyboard_sample()
{
    if (!keyboard.tables_ready) {
        keyboard_hooks.load_tables();
        keyboard.tables_ready = true;
    }
    ++keyboard.sample_number;
    const std::uint32_t changes = keyboard_hooks.input_changes();
    if (!ports_settled(changes))
        sample_host(changes);
    io_state.system_pia.ORB = lookup_in_lines(io_state.system_pia.ORB);
    if (io_state.system_pia.CRB & 0x04)
        memory.io_page[0x7C1] = io_state.system_pia.ORB;
}
