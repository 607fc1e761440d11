// The Allegro host's keyboard and mouse. On Linux the library delivers key
// and mouse events on its own input thread; the callbacks here only put
// them into rings (of key events, of button events) that the program
// thread takes them from.
#include <allegro.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>

#include "frame/frame.h"
#include "front/window/allegro_devices.h"
#include "app/key_script.h"
#include "app/frame_loop.h"

// PC key code of every KEY_* code: the set-1 scan code of the key at that
// position, 0x80 + code for the E0-prefixed keys, 0 for none.
// Indexed by (scancode & 0x7F), so it covers all 128 values.
static constexpr std::array<std::uint8_t, 128> pc_code_of = [] {
    std::array<std::uint8_t, 128> t{};
    constexpr std::uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i)
        t[KEY_A + i] = letters[i];
    t[KEY_0] = 0x0B;
    for (int i = 1; i <= 9; ++i)
        t[KEY_0 + i] = static_cast<std::uint8_t>(0x01 + i);
    constexpr std::uint8_t pad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    for (int i = 0; i < 10; ++i)
        t[KEY_0_PAD + i] = pad[i];
    for (int i = 0; i < 10; ++i)
        t[KEY_F1 + i] = static_cast<std::uint8_t>(0x3B + i);
    t[KEY_F11] = 0x57;
    t[KEY_F12] = 0x58;
    t[KEY_ESC] = 0x01;
    t[KEY_TILDE] = 0x29;
    t[KEY_MINUS] = 0x0C;
    t[KEY_EQUALS] = 0x0D;
    t[KEY_BACKSPACE] = 0x0E;
    t[KEY_TAB] = 0x0F;
    t[KEY_OPENBRACE] = 0x1A;
    t[KEY_CLOSEBRACE] = 0x1B;
    t[KEY_ENTER] = 0x1C;
    t[KEY_COLON] = 0x27;
    t[KEY_QUOTE] = 0x28;
    t[KEY_BACKSLASH] = 0x2B;
    t[KEY_BACKSLASH2] = 0x56;  // the extra key beside left Shift
    t[KEY_COMMA] = 0x33;
    t[KEY_STOP] = 0x34;
    t[KEY_SLASH] = 0x35;
    t[KEY_SPACE] = 0x39;
    t[KEY_INSERT] = 0xD2;
    t[KEY_DEL] = 0xD3;
    t[KEY_HOME] = 0xC7;
    t[KEY_END] = 0xCF;
    t[KEY_PGUP] = 0xC9;
    t[KEY_PGDN] = 0xD1;
    t[KEY_LEFT] = 0xCB;
    t[KEY_RIGHT] = 0xCD;
    t[KEY_UP] = 0xC8;
    t[KEY_DOWN] = 0xD0;
    t[KEY_SLASH_PAD] = 0xB5;
    t[KEY_ASTERISK] = 0x37;
    t[KEY_MINUS_PAD] = 0x4A;
    t[KEY_PLUS_PAD] = 0x4E;
    t[KEY_DEL_PAD] = 0x53;
    t[KEY_ENTER_PAD] = 0x9C;
    t[KEY_PRTSCR] = 0xB7;
    t[KEY_PAUSE] = 0xC5;  // E1 1D 45 on the wire; kept apart from Num Lock
    // Japanese and Brazilian keys, by where they sit.
    t[KEY_ABNT_C1] = 0x73;
    t[KEY_YEN] = 0x7D;
    t[KEY_KANA] = 0x70;
    t[KEY_CONVERT] = 0x79;
    t[KEY_NOCONVERT] = 0x7B;
    t[KEY_AT] = 0x1A;
    t[KEY_CIRCUMFLEX] = 0x0D;
    t[KEY_COLON2] = 0x28;
    t[KEY_KANJI] = 0x29;
    // Apple keyboards.
    t[KEY_EQUALS_PAD] = 0x59;
    t[KEY_BACKQUOTE] = 0x29;
    t[KEY_SEMICOLON] = 0x27;
    t[KEY_COMMAND] = 0xDB;
    t[KEY_LSHIFT] = 0x2A;
    t[KEY_RSHIFT] = 0x36;
    t[KEY_LCONTROL] = 0x1D;
    t[KEY_RCONTROL] = 0x9D;
    t[KEY_ALT] = 0x38;
    t[KEY_ALTGR] = 0xB8;
    t[KEY_LWIN] = 0xDB;
    t[KEY_RWIN] = 0xDC;
    t[KEY_MENU] = 0xDD;
    t[KEY_SCRLOCK] = 0x46;
    t[KEY_NUMLOCK] = 0x45;
    t[KEY_CAPSLOCK] = 0x3A;
    return t;
}();

// The library names X keys by the symbol the user's layout gives them, so an
// AZERTY A would play the MO6 key of a US A. Positions are what count: X
// keycodes (evdev numbering, the same whatever the layout) are bound to
// KEY_* codes through the library's [xkeymap] configuration.
struct KeycodeBinding {
    std::uint8_t keycode;
    std::uint8_t key;
};

static constexpr KeycodeBinding position_map[] = {
    {9, KEY_ESC},         {10, KEY_1},           {11, KEY_2},          {12, KEY_3},
    {13, KEY_4},          {14, KEY_5},           {15, KEY_6},          {16, KEY_7},
    {17, KEY_8},          {18, KEY_9},           {19, KEY_0},          {20, KEY_MINUS},
    {21, KEY_EQUALS},     {22, KEY_BACKSPACE},   {23, KEY_TAB},        {24, KEY_Q},
    {25, KEY_W},          {26, KEY_E},           {27, KEY_R},          {28, KEY_T},
    {29, KEY_Y},          {30, KEY_U},           {31, KEY_I},          {32, KEY_O},
    {33, KEY_P},          {34, KEY_OPENBRACE},   {35, KEY_CLOSEBRACE}, {36, KEY_ENTER},
    {37, KEY_LCONTROL},   {38, KEY_A},           {39, KEY_S},          {40, KEY_D},
    {41, KEY_F},          {42, KEY_G},           {43, KEY_H},          {44, KEY_J},
    {45, KEY_K},          {46, KEY_L},           {47, KEY_COLON},      {48, KEY_QUOTE},
    {49, KEY_TILDE},      {50, KEY_LSHIFT},      {51, KEY_BACKSLASH},  {52, KEY_Z},
    {53, KEY_X},          {54, KEY_C},           {55, KEY_V},          {56, KEY_B},
    {57, KEY_N},          {58, KEY_M},           {59, KEY_COMMA},      {60, KEY_STOP},
    {61, KEY_SLASH},      {62, KEY_RSHIFT},      {63, KEY_ASTERISK},   {64, KEY_ALT},
    {65, KEY_SPACE},      {66, KEY_CAPSLOCK},    {67, KEY_F1},         {68, KEY_F2},
    {69, KEY_F3},         {70, KEY_F4},          {71, KEY_F5},         {72, KEY_F6},
    {73, KEY_F7},         {74, KEY_F8},          {75, KEY_F9},         {76, KEY_F10},
    {77, KEY_NUMLOCK},    {78, KEY_SCRLOCK},     {79, KEY_7_PAD},      {80, KEY_8_PAD},
    {81, KEY_9_PAD},      {82, KEY_MINUS_PAD},   {83, KEY_4_PAD},      {84, KEY_5_PAD},
    {85, KEY_6_PAD},      {86, KEY_PLUS_PAD},    {87, KEY_1_PAD},      {88, KEY_2_PAD},
    {89, KEY_3_PAD},      {90, KEY_0_PAD},       {91, KEY_DEL_PAD},    {94, KEY_BACKSLASH2},
    {95, KEY_F11},        {96, KEY_F12},         {97, KEY_ABNT_C1},    {100, KEY_CONVERT},
    {101, KEY_KANA},      {102, KEY_NOCONVERT},  {104, KEY_ENTER_PAD}, {105, KEY_RCONTROL},
    {106, KEY_SLASH_PAD}, {107, KEY_PRTSCR},     {108, KEY_ALTGR},     {110, KEY_HOME},
    {111, KEY_UP},        {112, KEY_PGUP},       {113, KEY_LEFT},      {114, KEY_RIGHT},
    {115, KEY_END},       {116, KEY_DOWN},       {117, KEY_PGDN},      {118, KEY_INSERT},
    {119, KEY_DEL},       {125, KEY_EQUALS_PAD}, {127, KEY_PAUSE},     {132, KEY_YEN},
    {133, KEY_LWIN},      {134, KEY_RWIN},       {135, KEY_MENU},
};

static void bind_key_positions()
{
    std::string config = "[xkeymap]\n";
    for (const KeycodeBinding& b : position_map)
        config += "keycode" + std::to_string(b.keycode) + " = " + std::to_string(b.key) + "\n";
    override_config_data(config.data(), static_cast<int>(config.size()));
}

// Key events from the input thread to the program thread, in the order they
// came: a ring with one writer and one reader. The library delivers the
// events of a whole 20 ms poll at once, while the program thread may be in
// the middle of a keyboard sampling; the key state the machine and the
// emulator's own keys read changes only when the program thread takes the
// events (take_key_events), so one sampling sees one state throughout.
struct KeyEvent {
    std::uint8_t code;
    bool down;
    std::int64_t ms;  // when the library reported it
};
static std::array<KeyEvent, 512> key_ring;
static std::atomic<unsigned> key_head{0}, key_tail{0};
// Events lost to a full ring: the state is then read again from the library.
static std::atomic<bool> key_overflow{false};
static std::atomic<bool> feeding{false};
// Moves with every key or button change, and once a frame for the latches.
static std::atomic<std::uint32_t> changes{0};

// The rest belongs to the program thread. By PC key code (0x80 + code for
// an E0 key): held now, and the frame count up to which a press keeps the
// key down even if it was already let go.
static std::array<bool, 256> held{};
static std::array<std::uint32_t, 256> latched_until{};
// Keys already down when the machine got the keyboard back (a shortcut or
// Enter held as a dialog closed): they count as up until released, and the
// library's repeated presses of them are not new presses.
static std::array<bool, 256> held_over{};
// When each held key went down: the frame and the host's time.
static std::array<std::uint32_t, 256> pressed_frame{};
static std::array<std::int64_t, 256> pressed_ms{};
static std::uint32_t frames = 0;
static std::int64_t last_frame_end_ms = 0;

static std::int64_t now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Frames end every 20 ms while the machine runs; longer without one, a menu
// has the keyboard and its keys are no taps for the machine.
constexpr std::int64_t machine_stopped_ms = 100;

// Warp runs hundreds of frames while a finger rests on a key: held that
// long, a key would repeat on the machine. So while warping a press shows
// for warp_tap_frames frames, as a quick tap at the machine's own speed,
// and then only once it has been held for warp_hold_ms of the user's time,
// when it is meant to repeat.
// Modifiers stay down as held: Shift must still be down when the letter
// comes.
constexpr std::uint32_t warp_tap_frames = 5;
constexpr std::int64_t warp_hold_ms = 500;

static constexpr bool is_modifier(int code)
{
    const int c = code & 0x7F;
    return c == 0x2A || c == 0x36 || c == 0x1D || c == 0x38;
}

static void clear_keys()
{
    key_tail = key_head.load();
    key_overflow = false;
    for (int i = 0; i < 256; ++i) {
        held[i] = false;
        held_over[i] = false;
        latched_until[i] = frames;
    }
    if (keyboard_driver)
        for (int k = 1; k < KEY_MAX; ++k)
            if (key[k] && pc_code_of[k])
                held_over[pc_code_of[k]] = true;
    ++changes;
}

static void key_event(int scancode)
{
    const std::uint8_t code = pc_code_of[scancode & 0x7F];
    if (!code || !feeding.load(std::memory_order_relaxed))
        return;
    const unsigned head = key_head.load(std::memory_order_relaxed);
    if (head - key_tail.load(std::memory_order_acquire) >= key_ring.size()) {
        key_overflow = true;
    } else {
        key_ring[head % key_ring.size()] = {code, (scancode & 0x80) == 0, now_ms()};
        key_head.store(head + 1, std::memory_order_release);
    }
    ++changes;
}
END_OF_STATIC_FUNCTION(key_event)

// One event into the state; false when it changes nothing (a repeated press,
// a key held over from a menu).
static bool apply_key_event(const KeyEvent& e)
{
    if (!e.down) {
        const bool was = held[e.code] || held_over[e.code];
        held[e.code] = false;
        held_over[e.code] = false;
        return was;
    }
    // The library repeats presses of a held key: only the first counts.
    if (held_over[e.code] || held[e.code])
        return false;
    held[e.code] = true;
    pressed_frame[e.code] = frames;
    pressed_ms[e.code] = e.ms;
    // Down for the rest of this frame and the whole of the next one.
    if (e.ms - last_frame_end_ms < machine_stopped_ms)
        latched_until[e.code] = frames + 2;
    return true;
}

// Takes the waiting events in order, as far as each key changes once and
// no release follows a press: a press and its release, or Alt+R's presses
// and Alt's release, then always fall in two takes, with a sampling of the
// keys between them. So a chord let go within a few milliseconds still
// shows its keys held together, and a tap of one key before another never
// looks like the two held at once.
static void take_key_events()
{
    unsigned tail = key_tail.load(std::memory_order_relaxed);
    const unsigned head = key_head.load(std::memory_order_acquire);
    if (tail == head && !key_overflow.load(std::memory_order_relaxed))
        return;
    std::array<bool, 256> changed{};
    bool pressed = false;
    for (; tail != head; ++tail) {
        const KeyEvent& e = key_ring[tail % key_ring.size()];
        if (changed[e.code] || (pressed && !e.down))
            break;
        changed[e.code] = apply_key_event(e);
        pressed |= changed[e.code] && e.down;
    }
    key_tail.store(tail, std::memory_order_release);
    if (tail == head && key_overflow.exchange(false)) {
        // What the lost events did: the library's own state of the keys.
        std::array<bool, 256> down{};
        for (int k = 1; k < KEY_MAX; ++k)
            if (key[k] && pc_code_of[k])
                down[pc_code_of[k]] = true;
        for (int i = 1; i < 256; ++i)
            if (down[i] != (held[i] || held_over[i]))
                apply_key_event({static_cast<std::uint8_t>(i), down[i], now_ms()});
    }
    ++changes;
}

static bool held_for_machine(int i)
{
    if (!held[i])
        return false;
    if (frames_paced() || is_modifier(i))
        return true;
    if (frames - pressed_frame[i] < warp_tap_frames)
        return true;
    // The time of the last frame end: the same for every key of a frame.
    return last_frame_end_ms - pressed_ms[i] >= warp_hold_ms;
}

static bool latched(int i) { return static_cast<std::int32_t>(latched_until[i] - frames) > 0; }

static bool code_down(int i) { return held_for_machine(i) || latched(i); }

// The counter moves at every frame end anyway, which covers the gamepads'
// polls; the null host's count adds the scripted keys. Every sampling of
// the keys asks for it first: the waiting key events are taken here.
std::uint32_t allegro_input_changes()
{
    take_key_events();
    return changes.load(std::memory_order_acquire) + null_input_changes();
}

bool allegro_key_down(std::uint8_t pc_code)
{
    if (pc_code == 0)
        return false;
    if (pc_code < 0x80 && code_down(pc_code | 0x80))
        return true;
    return code_down(pc_code) || null_key_down(pc_code);
}

// As the user holds the key, without the taps' latches: the emulator's own
// keys see every press held, since a press and its release are taken apart.
bool allegro_key_held(std::uint8_t pc_code)
{
    if (pc_code == 0)
        return false;
    if (pc_code < 0x80 && held[pc_code | 0x80])
        return true;
    return held[pc_code] || null_key_down(pc_code);
}

void allegro_wait_key(std::uint8_t pc_code)
{
    // The machine has seen this key: its tap is spent.
    latched_until[pc_code] = frames;
    if (pc_code < 0x80)
        latched_until[pc_code | 0x80] = frames;
    ++changes;
    if (null_key_down(pc_code))
        key_script_wait();
    rest(1);
    take_key_events();
}

void allegro_input_end_frame()
{
    key_script_end_frame();
    allegro_poll_gamepads();
    ++frames;
    last_frame_end_ms = now_ms();
    ++changes;
}

// The library's keyboard stays installed while the debugger runs (its
// console reads keys with readkey): removing "the handler" only stops
// feeding the machine, and installing it again starts from all keys up.
void allegro_keyboard_on()
{
    if (!keyboard_driver) {
        bind_key_positions();
        install_keyboard();
    }
    clear_keys();
    keyboard_lowlevel_callback = key_event;
    feeding = true;
}

void allegro_keyboard_off()
{
    feeding = false;
    clear_keys();
}

void allegro_set_leds(int flags)
{
    if (keyboard_driver)
        set_leds(flags);
}

// Button events, from the input thread to the program thread: a ring with
// one writer and one reader. Should it fill while the machine stands still,
// the newest events give way to one carrying the last button state.
struct MouseEvent {
    int flags, buttons;
};
static std::array<MouseEvent, 256> mouse_ring;
static std::atomic<unsigned> ring_head{0}, ring_tail{0};
static std::atomic<bool> ring_overflow{false};
static std::atomic<int> buttons_now{0};
static std::atomic<bool> mouse_on{false};

static void mouse_event(int flags)
{
    constexpr int button_flags =
        MOUSE_FLAG_LEFT_DOWN | MOUSE_FLAG_LEFT_UP | MOUSE_FLAG_RIGHT_DOWN | MOUSE_FLAG_RIGHT_UP;
    if (!(flags & button_flags) || !mouse_on.load())
        return;
    // From the flags rather than mouse_b, which a quick click has already
    // cleared by the time its press is reported.
    int b = buttons_now.load();
    b = (b | (flags & MOUSE_FLAG_LEFT_DOWN ? 1 : 0) | (flags & MOUSE_FLAG_RIGHT_DOWN ? 2 : 0)) &
        ~((flags & MOUSE_FLAG_LEFT_UP ? 1 : 0) | (flags & MOUSE_FLAG_RIGHT_UP ? 2 : 0));
    buttons_now = b;
    const unsigned head = ring_head.load(std::memory_order_relaxed);
    if (head - ring_tail.load(std::memory_order_acquire) >= mouse_ring.size()) {
        ring_overflow = true;
        ++changes;
        return;
    }
    mouse_ring[head % mouse_ring.size()] = {flags & button_flags, b};
    ring_head.store(head + 1, std::memory_order_release);
    ++changes;
}
END_OF_STATIC_FUNCTION(mouse_event)

void allegro_mouse_attach(bool attached)
{
    if (attached && !mouse_driver)
        install_mouse();
    mouse_on = false;
    mouse_callback = nullptr;
    ring_tail = ring_head.load();
    ring_overflow = false;
    if (!attached)
        return;
    buttons_now = mouse_driver ? mouse_b & 3 : 0;
    mouse_on = true;
    mouse_callback = mouse_event;
}

bool allegro_poll_mouse(int& flags, int& buttons)
{
    const unsigned tail = ring_tail.load(std::memory_order_relaxed);
    if (tail != ring_head.load(std::memory_order_acquire)) {
        flags = mouse_ring[tail % mouse_ring.size()].flags;
        buttons = mouse_ring[tail % mouse_ring.size()].buttons;
        ring_tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    if (ring_overflow.exchange(false)) {
        buttons = buttons_now.load();
        flags = MOUSE_FLAG_LEFT_DOWN | MOUSE_FLAG_LEFT_UP | MOUSE_FLAG_RIGHT_DOWN | MOUSE_FLAG_RIGHT_UP;
        return true;
    }
    return false;
}

std::uint8_t allegro_pc_code(int allegro_key) { return pc_code_of[allegro_key & 0x7F]; }
