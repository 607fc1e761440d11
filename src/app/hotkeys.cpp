#include "app/hotkeys.h"

#include <algorithm>
#include <cctype>

#include "frame/requests.h"
#include "app/run_control.h"
#include "app/state_files.h"
#include "app/text.h"
#include "app/host.h"
#include "app/key_script.h"
#include "app/frame_loop.h"
#include "app/key_help.h"

constexpr std::array<HotkeyRow, hotkey_count> hotkey_rows = {{
    {HotkeyAction::FullScreen, "fullscreen", "F11, Alt+Enter", false, toggle_fullscreen,
     "full screen on or off"},
    {HotkeyAction::Screenshot, "screenshot", "F12", false, take_screenshot,
     "the screen as a numbered PNG (the title says where)"},
    {HotkeyAction::Pause, "pause", "Alt+P", false, toggle_pause, "pause or go on"},
    {HotkeyAction::Warp, "warp", "Alt+W", false, toggle_warp, "as fast as possible, or the machine's speed"},
    {HotkeyAction::SoftReset, "reset", "Alt+R", false, soft_reset, "reset (to the reset vector)"},
    {HotkeyAction::HardReset, "hard_reset", "Alt+Shift+R", false, hard_reset, "hard reset"},
    {HotkeyAction::ScaleUp, "scale_up", "Alt+=", false, scale_up, "a larger window"},
    {HotkeyAction::ScaleDown, "scale_down", "Alt+-", false, scale_down, "a smaller window"},
    {HotkeyAction::QuickSave, "quick_save", "F7", false, quick_save, "save the state of the machine"},
    {HotkeyAction::QuickLoad, "quick_load", "F8", false, quick_load, "back to the saved state"},
    {HotkeyAction::Rewind, "rewind", "Alt+Backspace", true, request_rewind, "held: step back in time"},
    {HotkeyAction::UndoLoad, "undo_load", "Shift+F8", false, undo_quick_load, "the state before the last quick load"},
    {HotkeyAction::Slot1, "slot_1", "Alt+1", false, [] { choose_quick_slot(1); }, "slot 1 for F7 and F8 (each medium has nine)"},
    {HotkeyAction::Slot2, "slot_2", "Alt+2", false, [] { choose_quick_slot(2); }, "slot 2 for F7 and F8"},
    {HotkeyAction::Slot3, "slot_3", "Alt+3", false, [] { choose_quick_slot(3); }, "slot 3 for F7 and F8"},
    {HotkeyAction::Slot4, "slot_4", "Alt+4", false, [] { choose_quick_slot(4); }, "slot 4 for F7 and F8"},
    {HotkeyAction::Slot5, "slot_5", "Alt+5", false, [] { choose_quick_slot(5); }, "slot 5 for F7 and F8"},
    {HotkeyAction::Slot6, "slot_6", "Alt+6", false, [] { choose_quick_slot(6); }, "slot 6 for F7 and F8"},
    {HotkeyAction::Slot7, "slot_7", "Alt+7", false, [] { choose_quick_slot(7); }, "slot 7 for F7 and F8"},
    {HotkeyAction::Slot8, "slot_8", "Alt+8", false, [] { choose_quick_slot(8); }, "slot 8 for F7 and F8"},
    {HotkeyAction::Slot9, "slot_9", "Alt+9", false, [] { choose_quick_slot(9); }, "slot 9 for F7 and F8"},
    {HotkeyAction::Keys, "keys", "Alt+K", false, show_keys, "the MO6 keyboard with the PC key of each key"},
    {HotkeyAction::SlotList, "slot_list", "Alt+0", false, open_slot_list, "the nine slots with their pictures: load one or choose it"},
}};

static constexpr bool rows_in_order()
{
    for (int i = 0; i < hotkey_count; ++i)
        if (static_cast<int>(hotkey_rows[i].action) != i)
            return false;
    return true;
}
static_assert(rows_in_order(), "one row per action, in the order of HotkeyAction");

static bool parse_keys(std::string_view keys_text, HotkeyKeys& keys);

// In force from the start, so that the settings read before the first frame
// bind over the defaults.
std::array<HotkeyKeys, hotkey_count> hotkey_keys = [] {
    std::array<HotkeyKeys, hotkey_count> keys{};
    for (const HotkeyRow& row : hotkey_rows)
        parse_keys(row.default_keys, keys[static_cast<int>(row.action)]);
    return keys;
}();

constexpr std::uint8_t pc_alt = 0x38, pc_lshift = 0x2A, pc_rshift = 0x36, pc_ctrl = 0x1D;

bool parse_key_combo(std::string_view keys_text, KeyCombo& combo)
{
    KeyCombo c;
    keys_text = trim_blanks(keys_text);
    // Modifiers up to the last '+' that has a key after it ("Alt++" is not
    // a key text, "Alt+=" is).
    for (;;) {
        const std::size_t plus = keys_text.find('+');
        if (plus == std::string_view::npos || plus + 1 >= keys_text.size())
            break;
        const std::string_view mod = trim_blanks(keys_text.substr(0, plus));
        if (same_name(mod, "alt"))
            c.modifiers |= mod_alt;
        else if (same_name(mod, "shift"))
            c.modifiers |= mod_shift;
        else if (same_name(mod, "ctrl"))
            c.modifiers |= mod_ctrl;
        else
            return false;
        keys_text = trim_blanks(keys_text.substr(plus + 1));
    }
    int code = -1;
    if (keys_text == "=")
        code = 0x0D;
    else if (keys_text == "-")
        code = 0x0C;
    else if (!keys_text.empty())
        code = key_code_by_name(std::string(keys_text));
    // A modifier is no key of its own.
    if (code <= 0 || (code & 0x7F) == pc_alt || code == pc_lshift || code == pc_rshift ||
        (code & 0x7F) == pc_ctrl)
        return false;
    c.code = static_cast<std::uint8_t>(code);
    combo = c;
    return true;
}

std::string key_combo_name(const KeyCombo& combo)
{
    std::string s;
    if (combo.modifiers & mod_ctrl)
        s += "Ctrl+";
    if (combo.modifiers & mod_alt)
        s += "Alt+";
    if (combo.modifiers & mod_shift)
        s += "Shift+";
    if (combo.code == 0x0D)
        return s + "=";
    if (combo.code == 0x0C)
        return s + "-";
    if (combo.code == 0x1C)
        return s + "Enter";
    const std::string name = key_name_of_code(combo.code);
    // Names of the scripts are upper case; letters and F keys read so.
    if (name.size() > 1 && !(name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1])))) {
        std::string word{name[0]};
        for (std::size_t i = 1; i < name.size(); ++i)
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
        return s + word;
    }
    return s + name;
}

static bool parse_keys(std::string_view keys_text, HotkeyKeys& keys)
{
    HotkeyKeys k{};
    keys_text = trim_blanks(keys_text);
    if (same_name(keys_text, "none")) {
        keys = k;
        return true;
    }
    int n = 0;
    while (!keys_text.empty()) {
        const std::size_t comma = keys_text.find(',');
        const std::string_view one = keys_text.substr(0, comma);
        if (n == combos_per_action || !parse_key_combo(one, k[n++]))
            return false;
        if (comma == std::string_view::npos)
            break;
        keys_text = trim_blanks(keys_text.substr(comma + 1));
        if (keys_text.empty())
            return false;
    }
    if (n == 0)
        return false;
    keys = k;
    return true;
}

// Actions whose keys a binding chose, rather than the defaults: a default
// gives way to a binding that takes its key, a binding does not.
static std::array<bool, hotkey_count> bound{};

// Escape, F9 and F10 open the menus and the debugger whatever the modifiers:
// a binding there would never run.
static bool is_menu_key(std::uint8_t code) { return code == 0x01 || code == 0x43 || code == 0x44; }

std::string hotkey_rebind(std::string_view action, std::string_view keys_text)
{
    int a = 0;
    while (a < hotkey_count && !same_name(trim_blanks(action), hotkey_rows[a].name))
        ++a;
    if (a == hotkey_count)
        return "no such action";
    HotkeyKeys keys{};
    if (!parse_keys(keys_text, keys))
        return "bad keys";
    if (keys[0].code && keys[0] == keys[1])
        return key_combo_name(keys[0]) + " twice";
    for (const KeyCombo& c : keys) {
        if (!c.code)
            continue;
        if (is_menu_key(c.code))
            return key_combo_name(c) + " opens a menu (Escape, F9 and F10 cannot move)";
        for (int other = 0; other < hotkey_count; ++other)
            if (other != a && bound[other] && std::count(hotkey_keys[other].begin(), hotkey_keys[other].end(), c))
                return key_combo_name(c) + " is already " + hotkey_rows[other].name + "'s key";
    }
    for (int other = 0; other < hotkey_count; ++other)
        if (other != a)
            for (KeyCombo& held : hotkey_keys[other])
                if (held.code && std::count(keys.begin(), keys.end(), held))
                    held = KeyCombo{};
    hotkey_keys[a] = keys;
    bound[a] = true;
    return "";
}

bool hotkey_bind(std::string_view action, std::string_view keys_text)
{
    return hotkey_rebind(action, keys_text).empty();
}

static void forget_presses();

void hotkeys_reset_defaults()
{
    forget_presses();
    bound = {};
    for (const HotkeyRow& row : hotkey_rows)
        parse_keys(row.default_keys, hotkey_keys[static_cast<int>(row.action)]);
}

std::string hotkey_keys_text(HotkeyAction action)
{
    std::string s;
    for (const KeyCombo& c : hotkey_keys[static_cast<int>(action)])
        if (c.code) {
            if (!s.empty())
                s += ", ";
            s += key_combo_name(c);
        }
    return s.empty() ? "none" : s;
}

std::string hotkey_help()
{
    std::string s;
    for (const HotkeyRow& row : hotkey_rows) {
        std::string keys = "  " + hotkey_keys_text(row.action);
        keys.resize(std::max<std::size_t>(keys.size() + 1, 23), ' ');
        s += keys + row.help + "\n";
    }
    return s;
}

// The scan's memory: which combinations are down, which key codes the
// machine must not see until they are let go, and Alt's tap.
struct HotkeyState {
    std::array<std::array<bool, combos_per_action>, hotkey_count> active{};
    std::uint32_t queued = 0;          // bit per action: pressed since the last frame
    std::array<bool, 128> hidden{};    // by code & 0x7F
    bool alt_down = false;
    bool alt_used = false;             // another key went down while Alt was held
    std::uint8_t alt_code = 0;         // which Alt (0x38 left, 0xB8 AltGr)
    std::uint8_t alt_tap_code = 0;     // the Alt the machine sees down while tapped
    int alt_tap_frames = 0;
};
static HotkeyState hk;

static void forget_presses() { hk = HotkeyState{}; }

static bool modifiers_match(const KeyCombo& c, bool alt, bool shift, bool ctrl)
{
    return alt == ((c.modifiers & mod_alt) != 0) && shift == ((c.modifiers & mod_shift) != 0) &&
           (!(c.modifiers & mod_ctrl) || ctrl);
}

void hotkey_scan()
{
    const bool alt = host.key_held(pc_alt);
    const bool shift = host.key_held(pc_lshift) || host.key_held(pc_rshift);
    const bool ctrl = host.key_held(pc_ctrl);

    if (alt && !hk.alt_down) {
        hk.alt_used = false;
        hk.alt_code = host.key_held(0x80 | pc_alt) ? 0x80 | pc_alt : pc_alt;
    }
    if (alt && !hk.alt_used)
        for (int code = 1; code < 0x80 && !hk.alt_used; ++code)
            hk.alt_used = code != pc_alt && host.key_held(static_cast<std::uint8_t>(code));
    if (!alt && hk.alt_down && !hk.alt_used) {
        // Down for the rest of this frame and the whole next one.
        hk.alt_tap_code = hk.alt_code;
        hk.alt_tap_frames = 2;
    }
    hk.alt_down = alt;

    // Hidden until the machine too would see the key up: a chord let go at
    // once still holds its key down for the machine through the tap latch.
    for (int code = 0; code < 0x80; ++code)
        if (hk.hidden[code] && !host.key_held(static_cast<std::uint8_t>(code)) &&
            !host.key_down(static_cast<std::uint8_t>(code)))
            hk.hidden[code] = false;

    for (int a = 0; a < hotkey_count; ++a)
        for (int i = 0; i < combos_per_action; ++i) {
            const KeyCombo& c = hotkey_keys[a][i];
            const bool now = c.code && host.key_held(c.code) && modifiers_match(c, alt, shift, ctrl);
            if (now && !hk.active[a][i]) {
                hk.queued |= 1u << a;
                hk.hidden[c.code & 0x7F] = true;
            }
            hk.active[a][i] = now;
        }
}

bool machine_key_down(std::uint8_t pc_code)
{
    if (pc_code == 0)
        return false;
    if (hk.alt_tap_frames > 0 &&
        (pc_code == hk.alt_tap_code || (pc_code == pc_alt && hk.alt_tap_code == (0x80 | pc_alt))))
        return true;
    // Alt reaches the machine only as its tap, never through its own latch.
    if ((pc_code & 0x7F) == pc_alt)
        return false;
    if (hk.hidden[pc_code & 0x7F])
        return false;
    return host.key_down(pc_code);
}

void serve_hotkeys()
{
    std::uint32_t run = hk.queued;
    hk.queued = 0;
    for (int a = 0; a < hotkey_count; ++a) {
        const HotkeyRow& row = hotkey_rows[a];
        if (row.while_held && (hk.active[a][0] || hk.active[a][1]))
            run |= 1u << a;
        if ((run >> a) & 1)
            row.handler();
    }
}

bool hotkey_end_frame()
{
    if (hk.alt_tap_frames == 0)
        return false;
    return --hk.alt_tap_frames == 0;
}
