#include "app/key_help.h"

#include <cstdio>

#include "app/hotkeys.h"
#include "app/host.h"
#include "app/options.h"
#include "app/sound_voice.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"

// The machine's rows as the default table lays them over the PC's: each MO6
// key sits where the PC key that plays it by default sits (the mapping is by
// position), Insert and Delete and the arrows in a block on the right. Key
// 0x22 answers no PC key by default; it is drawn at the end of the function
// row.
constexpr std::array<KeyCap, 64> key_caps = {{
    {0x74, "F1", 0, 8, 4},      {0x76, "F2", 0, 12, 4},     {0x78, "F3", 0, 16, 4},
    {0x7A, "F4", 0, 20, 4},     {0x7C, "F5", 0, 24, 4},     {0x7E, "F6", 0, 28, 4},
    {0x22, "22", 0, 40, 4},

    {0x6E, "`", 1, 0, 4},       {0x5E, "1", 1, 4, 4},       {0x4E, "2", 1, 8, 4},
    {0x3E, "3", 1, 12, 4},      {0x2E, "4", 1, 16, 4},      {0x1E, "5", 1, 20, 4},
    {0x0E, "6", 1, 24, 4},      {0x0C, "7", 1, 28, 4},      {0x1C, "8", 1, 32, 4},
    {0x2C, "9", 1, 36, 4},      {0x3C, "0", 1, 40, 4},      {0x4C, "-", 1, 44, 4},
    {0x5C, "=", 1, 48, 4},      {0x6C, "<--", 1, 52, 8},    {0x12, "INS", 1, 64, 4},

    {0x6A, "TAB", 2, 0, 6},     {0x5A, "Q", 2, 6, 4},       {0x4A, "W", 2, 10, 4},
    {0x3A, "E", 2, 14, 4},      {0x2A, "R", 2, 18, 4},      {0x1A, "T", 2, 22, 4},
    {0x0A, "Y", 2, 26, 4},      {0x08, "U", 2, 30, 4},      {0x18, "I", 2, 34, 4},
    {0x28, "O", 2, 38, 4},      {0x38, "P", 2, 42, 4},      {0x48, "[", 2, 46, 4},
    {0x02, "DEL", 2, 64, 4},

    {0x66, "CAPS", 3, 0, 7},    {0x56, "A", 3, 7, 4},       {0x46, "S", 3, 11, 4},
    {0x36, "D", 3, 15, 4},      {0x26, "F", 3, 19, 4},      {0x16, "G", 3, 23, 4},
    {0x06, "H", 3, 27, 4},      {0x04, "J", 3, 31, 4},      {0x14, "K", 3, 35, 4},
    {0x24, "L", 3, 39, 4},      {0x34, ";", 3, 43, 4},      {0x68, "ENTER", 3, 51, 9},

    {0x70, "SHIFT", 4, 0, 9},   {0x60, "Z", 4, 9, 4},       {0x50, "X", 4, 13, 4},
    {0x64, "C", 4, 17, 4},      {0x54, "V", 4, 21, 4},      {0x44, "B", 4, 25, 4},
    {0x00, "N", 4, 29, 4},      {0x10, "M", 4, 33, 4},      {0x20, ",", 4, 37, 4},
    {0x30, ".", 4, 41, 4},      {0x58, "/", 4, 45, 4},      {0x72, "SHIFT", 4, 49, 11},
    {0x62, "^", 4, 68, 4},

    {0x40, "SPACE", 5, 15, 28}, {0x52, "<", 5, 64, 4},      {0x42, "v", 5, 68, 4},
    {0x32, ">", 5, 72, 4},
}};

static constexpr bool every_key_once()
{
    std::array<bool, 64> seen{};
    for (const KeyCap& k : key_caps) {
        if ((k.number & 0x81) || seen[k.number / 2] || k.x + k.width > key_columns)
            return false;
        seen[k.number / 2] = true;
    }
    return true;
}
static_assert(every_key_once(), "each of the 64 keys once, inside the keyboard");

namespace {

struct PcKey {
    std::uint8_t code;
    const char* label;     // a few letters, English; three where a key that small can show them
    const char* label_fr;  // the same where a French keyboard says otherwise
    const char* name;
};

// Set-1 codes by US legend; a code below 0x80 is either twin, so the keypad
// keys that share their code with an arrow or an editing key are named by
// both.
constexpr PcKey pc_keys[] = {
    {0x01, "Esc", "Echap", "Escape"},
    {0x02, "1", nullptr, "1"},
    {0x03, "2", nullptr, "2"},
    {0x04, "3", nullptr, "3"},
    {0x05, "4", nullptr, "4"},
    {0x06, "5", nullptr, "5"},
    {0x07, "6", nullptr, "6"},
    {0x08, "7", nullptr, "7"},
    {0x09, "8", nullptr, "8"},
    {0x0A, "9", nullptr, "9"},
    {0x0B, "0", nullptr, "0"},
    {0x0C, "-", nullptr, "minus"},
    {0x0D, "=", nullptr, "equals"},
    {0x0E, "BkSp", "RetAr", "Backspace"},
    {0x0F, "Tab", nullptr, "Tab"},
    {0x10, "Q", nullptr, "Q"},
    {0x11, "W", nullptr, "W"},
    {0x12, "E", nullptr, "E"},
    {0x13, "R", nullptr, "R"},
    {0x14, "T", nullptr, "T"},
    {0x15, "Y", nullptr, "Y"},
    {0x16, "U", nullptr, "U"},
    {0x17, "I", nullptr, "I"},
    {0x18, "O", nullptr, "O"},
    {0x19, "P", nullptr, "P"},
    {0x1A, "[", nullptr, "left bracket"},
    {0x1B, "]", nullptr, "right bracket"},
    {0x1C, "Enter", "Entr\xe9" "e", "Enter (also keypad Enter)"},
    {0x1D, "Ctrl", nullptr, "either Ctrl"},
    {0x1E, "A", nullptr, "A"},
    {0x1F, "S", nullptr, "S"},
    {0x20, "D", nullptr, "D"},
    {0x21, "F", nullptr, "F"},
    {0x22, "G", nullptr, "G"},
    {0x23, "H", nullptr, "H"},
    {0x24, "J", nullptr, "J"},
    {0x25, "K", nullptr, "K"},
    {0x26, "L", nullptr, "L"},
    {0x27, ";", nullptr, "semicolon"},
    {0x28, "'", nullptr, "quote"},
    {0x29, "`", nullptr, "back quote"},
    {0x2A, "LShift", "MajG", "left Shift"},
    {0x2B, "\\", nullptr, "backslash"},
    {0x2C, "Z", nullptr, "Z"},
    {0x2D, "X", nullptr, "X"},
    {0x2E, "C", nullptr, "C"},
    {0x2F, "V", nullptr, "V"},
    {0x30, "B", nullptr, "B"},
    {0x31, "N", nullptr, "N"},
    {0x32, "M", nullptr, "M"},
    {0x33, ",", nullptr, "comma"},
    {0x34, ".", nullptr, "full stop"},
    {0x35, "/", nullptr, "slash (also keypad slash)"},
    {0x36, "RShift", "MajD", "right Shift"},
    {0x37, "KP*", "Pav*", "keypad star"},
    {0x38, "Alt", nullptr, "either Alt"},
    {0x39, "Space", "Espace", "Space"},
    {0x3A, "Caps", "VMaj", "Caps Lock"},
    {0x3B, "F1", nullptr, "F1"},
    {0x3C, "F2", nullptr, "F2"},
    {0x3D, "F3", nullptr, "F3"},
    {0x3E, "F4", nullptr, "F4"},
    {0x3F, "F5", nullptr, "F5"},
    {0x40, "F6", nullptr, "F6"},
    {0x41, "F7", nullptr, "F7"},
    {0x42, "F8", nullptr, "F8"},
    {0x43, "F9", nullptr, "F9"},
    {0x44, "F10", nullptr, "F10"},
    {0x45, "Num", "VerrNum", "Num Lock"},
    {0x46, "Scrl", "Defil", "Scroll Lock"},
    {0x47, "Home", "Orig", "keypad 7 (also Home)"},
    {0x48, "Up", "Haut", "Up arrow (also keypad 8)"},
    {0x49, "PgUp", "PgPr", "keypad 9 (also Page Up)"},
    {0x4A, "KP-", "Pav-", "keypad minus"},
    {0x4B, "Left", "Gau", "Left arrow (also keypad 4)"},
    {0x4C, "KP5", "Pav5", "keypad 5"},
    {0x4D, "Right", "Dro", "Right arrow (also keypad 6)"},
    {0x4E, "KP+", "Pav+", "keypad plus"},
    {0x4F, "End", "Fin", "keypad 1 (also End)"},
    {0x50, "Down", "Bas", "Down arrow (also keypad 2)"},
    {0x51, "PgDn", "PgSv", "keypad 3 (also Page Down)"},
    {0x52, "Ins", nullptr, "Insert (also keypad 0)"},
    {0x53, "Del", "Sup", "Delete (also keypad .)"},
    {0x56, "<>", nullptr, "the key left of Z (102-key keyboards)"},
    {0x57, "F11", nullptr, "F11"},
    {0x58, "F12", nullptr, "F12"},
    {0x9C, "KPEnt", "PavEnt", "keypad Enter"},
    {0x9D, "RCtrl", "CtrlD", "right Ctrl"},
    {0xB5, "KP/", "Pav/", "keypad slash"},
    {0xB7, "PrtSc", "ImpEc", "Print Screen"},
    {0xB8, "AltGr", nullptr, "AltGr (right Alt)"},
    {0xC7, "Home", "Orig", "Home"},
    {0xC8, "Up", "Haut", "Up arrow"},
    {0xC9, "PgUp", "PgPr", "Page Up"},
    {0xCB, "Left", "Gau", "Left arrow"},
    {0xCD, "Right", "Dro", "Right arrow"},
    {0xCF, "End", "Fin", "End"},
    {0xD0, "Down", "Bas", "Down arrow"},
    {0xD1, "PgDn", "PgSv", "Page Down"},
    {0xD2, "Ins", nullptr, "Insert"},
    {0xD3, "Del", "Sup", "Delete"},
    {0xDB, "LWin", "WinG", "left Windows key"},
    {0xDC, "RWin", "WinD", "right Windows key"},
    {0xDD, "Menu", nullptr, "Menu key"},
};

const PcKey* pc_key(std::uint8_t code)
{
    for (const PcKey& k : pc_keys)
        if (k.code == code)
            return &k;
    return nullptr;
}

std::string hex_code(std::uint8_t code)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", code);
    return hex;
}

// The joysticks' five slots, in the order of keyboard.joystick_keys.
constexpr const char* slot_names[2][5] = {
    {"up", "down", "left", "right", "fire"},
    {"haut", "bas", "gauche", "droite", "tir"},
};

// The picture's short texts of the emulator's keys by their settings name,
// English and French; an action not named here shows its English help.
struct BriefHelp {
    const char* name;
    const char* en;
    const char* fr;
};
constexpr BriefHelp brief_help[] = {
    {"menu", "main menu", "menu principal"},
    {"options", "options menu", "menu des options"},
    {"debugger", "debugger", "d\xe9" "bogueur"},
    {"fullscreen", "full screen", "plein \xe9" "cran"},
    {"screenshot", "screenshot (PNG)", "copie d'\xe9" "cran (PNG)"},
    {"pause", "pause", "pause"},
    {"warp", "full speed on or off", "\xe0 toute vitesse ou non"},
    {"reset", "reset", "r\xe9initialiser"},
    {"hard_reset", "hard reset", "RESET hard"},
    {"scale_up", "larger window", "fen\xeatre plus grande"},
    {"scale_down", "smaller window", "fen\xeatre plus petite"},
    {"quick_save", "quick save", "sauvegarde rapide"},
    {"quick_load", "quick load", "chargement rapide"},
    {"rewind", "held: rewind", "maintenue : retour"},
    {"undo_load", "undo the quick load", "annuler le chargement"},
    {"slots", "slot of F7 and F8", "emplacement de F7, F8"},
    {"keys", "this picture", "ce tableau"},
    {"slot_list", "list of the slots", "liste des sauvegardes"},
};

std::string brief_what(const char* name, const char* help, bool in_english)
{
    for (const BriefHelp& h : brief_help)
        if (std::string(h.name) == name)
            return in_english ? h.en : h.fr;
    return help;
}

// slot_1 .. slot_9, not slot_list.
bool is_slot(const HotkeyRow& row)
{
    return std::string(row.name).rfind("slot_", 0) == 0 && row.name[5] >= '1' && row.name[5] <= '9';
}

// Whether the nine slot actions hold Alt+1 .. Alt+9 and nothing else.
bool slots_as_default()
{
    for (const HotkeyRow& row : hotkey_rows) {
        if (!is_slot(row))
            continue;
        if (hotkey_keys_text(row.action) != std::string("Alt+") + row.name[5])
            return false;
    }
    return true;
}

std::string joystick_keys_text(int stick, bool in_english, bool brief)
{
    std::string s;
    for (int slot = 0; slot < 5; ++slot) {
        if (slot)
            s += ", ";
        const std::uint8_t code = keyboard.joystick_keys[stick][slot];
        s += slot_names[in_english ? 0 : 1][slot];
        s += " ";
        s += !code ? "-" : brief ? pc_key_label(code, in_english) : pc_key_name(code);
    }
    return s;
}

// README's name of a key whose legend is a sign.
const char* readme_name(const char* legend)
{
    static constexpr const char* names[][2] = {
        {"^", "up arrow"}, {"v", "down arrow"}, {"<", "left arrow"}, {">", "right arrow"},
        {"<--", "back space"}, {"22", "key"},
    };
    for (const auto& [sign, name] : names)
        if (std::string(sign) == legend)
            return name;
    return legend;
}

} // namespace

std::string pc_key_label(std::uint8_t code, bool in_english)
{
    if (code == 0)
        return "";
    const PcKey* k = pc_key(code);
    if (!k)
        return hex_code(code).substr(2);
    return !in_english && k->label_fr ? k->label_fr : k->label;
}

std::string pc_key_name(std::uint8_t code)
{
    if (code == 0)
        return "none";
    const PcKey* k = pc_key(code);
    return k ? k->name : "code " + hex_code(code);
}

const char* key_taken_by(std::uint8_t code)
{
    if (code == 0)
        return nullptr;
    if (code == pc_escape || code == pc_f9 || code == pc_f10)
        return "menu";
    // A binding of a key alone takes both its twins unless it names the E0
    // key alone; with Alt or Shift the key alone still reaches the machine.
    for (const HotkeyRow& row : hotkey_rows)
        for (const KeyCombo& combo : hotkey_keys[static_cast<int>(row.action)])
            if (combo.code && (combo.modifiers & (mod_alt | mod_shift)) == 0 &&
                (combo.code == code || (combo.code < 0x80 && (code & 0x7F) == combo.code)))
                return row.name;
    return nullptr;
}

std::vector<KeyHelpLine> key_help_lines(bool in_english, bool brief)
{
    auto what = [&](const char* name, const char* help) {
        return brief ? brief_what(name, help, in_english) : std::string(help);
    };
    std::vector<KeyHelpLine> lines = {
        {"Escape", what("menu", "main menu (tapes, cartridges, options, quit)")},
        {"F9", what("options", "options menu (speed, sound, resets)")},
        {"F10", what("debugger", "debugger")},
    };
    const bool slots_together = slots_as_default();
    for (const HotkeyRow& row : hotkey_rows) {
        if (is_slot(row) && slots_together) {
            if (row.name[5] == '1')
                lines.push_back({"Alt+1 .. Alt+9", what("slots", "the slot F7 and F8 use (each medium has nine)")});
            continue;
        }
        lines.push_back({hotkey_keys_text(row.action), what(row.name, row.help)});
    }
    for (int stick = 0; stick < 2; ++stick)
        lines.push_back({(in_english ? "joystick " : "manette ") + std::to_string(stick),
                         joystick_keys_text(stick, in_english, brief)});
    return lines;
}

std::string key_table_text()
{
    // Two keys a line, in the keyboard's rows from the function keys down.
    std::vector<std::string> cells;
    for (int row = 0; row <= 5; ++row)
        for (const KeyCap& k : key_caps)
            if (k.row == row) {
                char number[8];
                std::snprintf(number, sizeof number, "0x%02X", k.number);
                const std::uint8_t code = keyboard.key_table[k.number];
                const char* taken = key_taken_by(code);
                cells.push_back(std::string(readme_name(k.legend)) + " (" + number + ") | " + pc_key_name(code) +
                                (taken ? std::string(", taken by ") + taken : ""));
            }
    std::string s = "| MO6 key | PC key | MO6 key | PC key |\n|---|---|---|---|\n";
    const std::size_t half = (cells.size() + 1) / 2;
    for (std::size_t i = 0; i < half; ++i)
        s += "| " + cells[i] + " | " + (i + half < cells.size() ? cells[i + half] : " | ") + " |\n";
    s += "\n| Keys | What they do |\n|---|---|\n";
    for (const KeyHelpLine& line : key_help_lines(true, false))
        s += "| " + line.keys + " | " + line.what + " |\n";
    return s;
}

void (*key_picture)() = nullptr;

void show_keys()
{
    if (!key_picture)
        return;
    silence_sound();
    mouse_detach();
    host.remove_keyboard();
    key_picture();
    host.install_keyboard();
}
