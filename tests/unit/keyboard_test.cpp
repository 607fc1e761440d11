#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "frame/frame.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/io_registers.h"
#include "memory/pages.h"
#include "app/key_script.h"
#include "support.h"
#include "app/key_tables.h"

namespace
{

struct Keyboard : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(fresh_keyboard_machine());
    }
};

std::uint8_t cell_of(std::uint32_t address)
{
    return static_cast<std::uint8_t>(memory.io_page[address & 0xFFF]);
}

TEST_F(Keyboard, NKeyDrivesTheKeyLineForEveryPortBValueOfKeyZero)
{
    io_state.system_pia.CRB = 0x04;
    for (std::uint8_t v : {0x00, 0x01, 0x80, 0x81}) {
        io_state.system_pia.ORB = v;
        null_key_press(0x31);
        keyboard_sample();
        EXPECT_EQ(io_state.system_pia.ORB, v & 0x7F) << int(v);
        EXPECT_EQ(cell_of(0xA7C1), v & 0x7F) << int(v);
        null_key_release(0x31);
        keyboard_sample();
        EXPECT_EQ(io_state.system_pia.ORB, v | 0x80) << int(v);
        EXPECT_EQ(cell_of(0xA7C1), v | 0x80) << int(v);
    }
}

TEST_F(Keyboard, KeyLineReachesTheCellOnlyWhileCrbSelectsTheDataRegister)
{
    io_state.system_pia.CRB = 0x00;
    io_state.system_pia.DDRB = 0x7E;
    memory.io_page[0x7C1] = 0x7E;
    io_state.system_pia.ORB = 0x00;
    null_key_press(0x31);
    keyboard_sample();
    EXPECT_EQ(io_state.system_pia.ORB, 0x00);
    EXPECT_EQ(cell_of(0xA7C1), 0x7E);
}

TEST_F(Keyboard, KeyLookupKeepsBitsZeroToSixAndAnswersAtOnce)
{
    null_key_press(0x1E);  // A: MO6 key 0x56
    EXPECT_EQ(key_lookup(0x57), 0x57);
    EXPECT_EQ(key_lookup(0xD7), 0x57);
    EXPECT_EQ(key_lookup(0x58), 0xD8);
    EXPECT_EQ(key_lookup(0x00), 0x80);
}

TEST_F(Keyboard, KeyTwentyTwoIsNeverDownWithTheDefaults)
{
    for (int c = 1; c < 256; ++c)
        null_key_press(static_cast<std::uint8_t>(c));
    EXPECT_EQ(key_lookup(0x22) & 0x80, 0x80);
    EXPECT_EQ(key_lookup(0x20) & 0x80, 0x00);
}

// The default matrix as the machine's key map lays it out: MO6 key number,
// PC key code (US legend).
struct DefaultKey {
    std::uint8_t mo6_key, pc_code;
};

const DefaultKey default_key_table[] = {
    {0x00, 0x31} /* N */,      {0x02, 0x53} /* Delete */,  {0x04, 0x24} /* J */,
    {0x06, 0x23} /* H */,      {0x08, 0x16} /* U */,       {0x0A, 0x15} /* Y */,
    {0x0C, 0x08} /* 7 */,      {0x0E, 0x07} /* 6 */,       {0x10, 0x32} /* M */,
    {0x12, 0x52} /* Insert */, {0x14, 0x25} /* K */,       {0x16, 0x22} /* G */,
    {0x18, 0x17} /* I */,      {0x1A, 0x14} /* T */,       {0x1C, 0x09} /* 8 */,
    {0x1E, 0x06} /* 5 */,      {0x20, 0x33} /* , */,       {0x22, 0x00} /* none */,
    {0x24, 0x26} /* L */,      {0x26, 0x21} /* F */,       {0x28, 0x18} /* O */,
    {0x2A, 0x13} /* R */,      {0x2C, 0x0A} /* 9 */,       {0x2E, 0x05} /* 4 */,
    {0x30, 0x34} /* . */,      {0x32, 0x4D} /* Right */,   {0x34, 0x27} /* ; */,
    {0x36, 0x20} /* D */,      {0x38, 0x19} /* P */,       {0x3A, 0x12} /* E */,
    {0x3C, 0x0B} /* 0 */,      {0x3E, 0x04} /* 3 */,       {0x40, 0x39} /* Space */,
    {0x42, 0x50} /* Down */,   {0x44, 0x30} /* B */,       {0x46, 0x1F} /* S */,
    {0x48, 0x1A} /* [ */,      {0x4A, 0x11} /* W */,       {0x4C, 0x0C} /* - */,
    {0x4E, 0x03} /* 2 */,      {0x50, 0x2D} /* X */,       {0x52, 0x4B} /* Left */,
    {0x54, 0x2F} /* V */,      {0x56, 0x1E} /* A */,       {0x58, 0x35} /* / */,
    {0x5A, 0x10} /* Q */,      {0x5C, 0x0D} /* = */,       {0x5E, 0x02} /* 1 */,
    {0x60, 0x2C} /* Z */,      {0x62, 0x48} /* Up */,      {0x64, 0x2E} /* C */,
    {0x66, 0x3A} /* Caps */,   {0x68, 0x1C} /* Enter */,   {0x6A, 0x0F} /* Tab */,
    {0x6C, 0x0E} /* BS */,     {0x6E, 0x29} /* ` */,       {0x70, 0x2A} /* LShift */,
    {0x72, 0x36} /* RShift */, {0x74, 0x3B} /* F1 */,      {0x76, 0x3C} /* F2 */,
    {0x78, 0x3D} /* F3 */,     {0x7A, 0x3E} /* F4 */,      {0x7C, 0x3F} /* F5 */,
    {0x7E, 0x40} /* F6 */,
};

// Each PC key of the default map, held alone, presses its MO6 key and no
// other; entries outside the 64 key numbers are empty.
TEST_F(Keyboard, DefaultMapPressesEachMo6KeyFromItsPcKey)
{
    std::array<bool, 256> is_key{};
    for (const DefaultKey& k : default_key_table) {
        SCOPED_TRACE(testing::Message() << "MO6 key " << int(k.mo6_key));
        is_key[k.mo6_key] = true;
        EXPECT_EQ(keyboard.key_table[k.mo6_key], k.pc_code);
        if (!k.pc_code)
            continue;
        null_keys_release_all();
        null_key_press(k.pc_code);
        for (const DefaultKey& other : default_key_table)
            EXPECT_EQ(key_lookup(other.mo6_key) & 0x80, other.mo6_key == k.mo6_key ? 0x00 : 0x80)
                << "reading MO6 key " << int(other.mo6_key);
    }
    for (int i = 0; i < 256; ++i) {
        if (!is_key[i]) {
            EXPECT_EQ(keyboard.key_table[i], 0) << i;
        }
    }
}

// Host key pressed -> which MO6 keys read down, and the two joystick ports.
struct HostKeyCase {
    const char* what;
    std::uint8_t code;
    std::vector<std::uint8_t> mo6_keys;
    std::uint8_t joystick_a, joystick_b;
};

TEST_F(Keyboard, HostKeysPressMatrixKeysAndJoystickLines)
{
    const HostKeyCase cases[] = {
        {"nothing", 0x00, {}, 0xFF, 0xC0},        {"Down arrow", 0xD0, {0x42}, 0xFD, 0xC0},
        {"keypad 2", 0x50, {0x42}, 0xFD, 0xC0},   {"Up arrow", 0xC8, {0x62}, 0xDF, 0xC0},
        {"keypad 8", 0x48, {0x62}, 0xDF, 0xC0},   {"keypad slash", 0xB5, {0x58}, 0xEF, 0xC0},
        {"main slash", 0x35, {0x58}, 0xFF, 0xC0}, {"keypad 5", 0x4C, {}, 0xFE, 0xC0},
        {"Home", 0xC7, {}, 0xBF, 0xC0},           {"Page Down", 0xD1, {}, 0xF7, 0xC0},
        {"right Ctrl", 0x9D, {}, 0xFF, 0x80},     {"keypad plus", 0x4E, {}, 0xFF, 0x40},
        {"Space", 0x39, {0x40}, 0xFF, 0xC0},      {"Delete", 0xD3, {0x02}, 0xFF, 0xC0},
    };
    for (const HostKeyCase& c : cases) {
        null_keys_release_all();
        if (c.code)
            null_key_press(c.code);
        io_state.game_pia.ORB = 0x3F;
        keyboard_sample();
        for (int k = 0; k < 0x80; k += 2) {
            const bool expected = std::find(c.mo6_keys.begin(), c.mo6_keys.end(), k) != c.mo6_keys.end();
            EXPECT_EQ((key_lookup(static_cast<std::uint8_t>(k)) & 0x80) == 0, expected)
                << c.what << " key " << k;
        }
        EXPECT_EQ(io_state.game_pia.ORA, c.joystick_a) << c.what;
        EXPECT_EQ(cell_of(0xA7CC), c.joystick_a) << c.what;
        EXPECT_EQ(io_state.game_pia.ORB, c.joystick_b) << c.what;
        EXPECT_EQ(cell_of(0xA7CD), c.joystick_b) << c.what;
    }
}

TEST_F(Keyboard, JoystickPortsAreWrittenWhateverTheControlRegistersSelect)
{
    io_state.game_pia.CRA = 0x00;  // port A address shows DDRA
    io_state.game_pia.DDRA = 0x12;
    io_state.game_pia.CRB = 0x00;
    memory.io_page[0x7CC] = 0x12;
    memory.io_page[0x7CD] = 0x3F;
    null_key_press(0x4F);  // keypad 1: joystick 0 left
    keyboard_sample();
    EXPECT_EQ(cell_of(0xA7CC), 0xFB);
    EXPECT_EQ(cell_of(0xA7CD), 0xC0);
}

TEST_F(Keyboard, MenuKeysWaitForTheReleaseAndTheLastOneWins)
{
    std::string error;
    // Escape and F10 together, Escape let go first.
    ASSERT_TRUE(load_key_script_text("0 press ESC F10\n1 release ESC\n2 release F10\n", "s", error));
    keyboard_sample();
    EXPECT_EQ(frame_state.menu_request, 3);
    EXPECT_FALSE(null_key_down(0x01));
    EXPECT_FALSE(null_key_down(0x44));
    EXPECT_EQ(key_script_pending(), 0);
}

TEST_F(Keyboard, MenuKeyLetGoDuringAnEarlierWaitPostsNothing)
{
    std::string error;
    ASSERT_TRUE(load_key_script_text("0 press ESC F10\n1 release ESC F10\n", "s", error));
    keyboard_sample();
    EXPECT_EQ(frame_state.menu_request, 1);
}

TEST_F(Keyboard, EachMenuKeyPostsItsRequest)
{
    const std::pair<std::uint8_t, int> keys[] = {{0x01, 1}, {0x43, 2}, {0x44, 3}, {0xC4, 3}};
    for (auto [code, request] : keys) {
        reset_menu_keys();
        frame_state.menu_request = 0;
        null_key_press(code);
        keyboard_sample();  // the null host lets go when no script is left
        EXPECT_EQ(frame_state.menu_request, request) << int(code);
    }
}

TEST_F(Keyboard, MenuKeyPressedAgainAfterItsMenuOpensItAgain)
{
    for (int round = 0; round < 3; ++round) {
        null_key_press(0x01);
        keyboard_sample();
        ASSERT_EQ(frame_state.menu_request, 1) << round;
        frame_state.menu_request = 0;  // served
        keyboard_sample();
    }
}

TEST_F(Keyboard, MenuKeyStillHeldAfterItsMenuDoesNotReopenIt)
{
    null_key_press(0x01);
    keyboard_sample();
    ASSERT_EQ(frame_state.menu_request, 1);
    frame_state.menu_request = 0;  // the frame loop served it; Escape closed the menu
    null_key_press(0x01);
    keyboard_sample();
    EXPECT_EQ(frame_state.menu_request, 0);
    EXPECT_TRUE(null_key_down(0x01));
    null_key_release(0x01);
    keyboard_sample();
    null_key_press(0x01);
    keyboard_sample();
    EXPECT_EQ(frame_state.menu_request, 1);
}

// The sampling keeps the lines it computed until the host reports a change.
// Whatever the program writes to the ports or their cells and whatever the mouse does in
// between, the ports must read as if every line were recomputed each time.
TEST_F(Keyboard, CachedLinesMatchARecomputationAfterEveryStep)
{
    const std::string path = temp_dir() + "/remap.key";
    write_file(path, std::string("K 22 46\n1 4 dc\n"));  // Scroll Lock; right Windows fires stick 0
    load_key_tables(path.c_str());
    const std::uint8_t codes[] = {0x31, 0x1E, 0x50, 0xD0, 0x48, 0xC8, 0x35, 0xB5, 0x4C, 0x4F,
                                  0x1D, 0x9D, 0x4E, 0x46, 0x5C, 0xDC, 0x2A, 0x39, 0x47, 0xC7};
    const std::uint32_t registers[] = {0xA7C1, 0xA7C3, 0xA7CC, 0xA7CD, 0xA7CE, 0xA7CF};
    auto down = [](std::uint8_t code) { return code != 0 && null_key_down(code); };
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 20000; ++step) {
        switch (next(7)) {
        case 0:
            null_key_press(codes[next(std::size(codes))]);
            break;
        case 1:
            null_key_release(codes[next(std::size(codes))]);
            break;
        case 2:
        case 3:
            io_write(registers[next(std::size(registers))], static_cast<std::uint8_t>(next(256)));
            break;
        case 4: {
            const int buttons = static_cast<int>(next(4));
            null_mouse_event(next(2) ? mouse_left_down | mouse_right_down : mouse_left_up | mouse_right_up,
                             buttons);
            break;
        }
        case 5:
            // The memory manager and the debugger's loads write cells directly.
            if (next(4) == 0)
                memory.io_page[registers[next(std::size(registers))] & 0xFFF] = next(256);
            break;
        default:
            if (next(20) == 0)
                mouse_reset();
            break;
        }
        const std::uint8_t orb = io_state.system_pia.ORB;
        keyboard_sample();
        const bool selected_down = down(keyboard.key_table[orb & 0x7E]);
        ASSERT_EQ(io_state.system_pia.ORB, (orb & 0x7F) | (selected_down ? 0 : 0x80)) << step;
        if (io_state.system_pia.CRB & 0x04) {
            ASSERT_EQ(cell_of(0xA7C1), io_state.system_pia.ORB) << step;
        }
        std::uint8_t a = 0, b = 0;
        for (int n = 0; n < 4; ++n) {
            a |= down(keyboard.joystick_keys[0][n]) ? 0 : 1 << n;
            a |= down(keyboard.joystick_keys[1][n]) ? 0 : 0x10 << n;
        }
        b = static_cast<std::uint8_t>((down(keyboard.joystick_keys[0][4]) ? 0 : 0x40) |
                                      (down(keyboard.joystick_keys[1][4]) ? 0 : 0x80));
        ASSERT_EQ(io_state.game_pia.ORA, a & mouse_held_lines()) << step;
        ASSERT_EQ(cell_of(0xA7CC), io_state.game_pia.ORA) << step;
        ASSERT_EQ(io_state.game_pia.ORB, b) << step;
        ASSERT_EQ(cell_of(0xA7CD), b) << step;
        const auto v = static_cast<std::uint8_t>(next(256));
        ASSERT_EQ(key_lookup(v), (v & 0x7F) | (down(keyboard.key_table[v & 0x7E]) ? 0 : 0x80)) << step;
    }
}

// remap.key files: which entries differ from the defaults afterwards.
struct Override {
    char table;  // 'K', '1' or '2'
    int index;
    std::uint8_t code;
};

struct RemapCase {
    const char* what;
    const char* text;
    std::vector<Override> changes;
};

TEST_F(Keyboard, RemapFiles)
{
    load_key_tables("/nonexistent/remap.key");
    const auto default_keys = keyboard.key_table;
    const auto default_joysticks = keyboard.joystick_keys;
    const RemapCase cases[] = {
        {"empty file", "", {}},
        {"one entry", "K 58 1b\n", {{'K', 0x58, 0x1B}}},
        {"0x prefixes, no final newline", "K 0x22 0x58", {{'K', 0x22, 0x58}}},
        {"joystick 1 up", "2 0 4a\n", {{'2', 0, 0x4A}}},
        {"joystick 0 fire", "1 4 39\n", {{'1', 4, 0x39}}},
        {"bad slot", "1 5 39\n", {}},
        {"index past the table", "K 100 12\n", {}},
        {"negative index", "K -2 12\n", {}},
        {"odd and high indexes are stored", "K 81 41\nK 3 41\n", {{'K', 0x81, 0x41}, {'K', 0x03, 0x41}}},
        {"low byte of the code", "K 10 1234\n", {{'K', 0x10, 0x34}}},
        {"low byte of a code past 32 bits", "K 10 100000034\n", {{'K', 0x10, 0x34}}},
        {"low byte of a long joystick code", "2 1 1f90c02fc\n", {{'2', 1, 0xFC}}},
        {"low byte of a negative code", "K 10 -2\n", {{'K', 0x10, 0xFE}}},
        {"index past 32 bits is outside the table", "K 100000010 12\n", {}},
        {"slot past 32 bits is no slot", "1 100000002 12\n", {}},
        {"garbage", "hello world, ? #!\n\x01\xff\n", {}},
        {"letters inside a line", "note: K 10 20 and more\n", {{'K', 0x10, 0x20}}},
        {"entry inside a word", "xxK 22 58yy", {{'K', 0x22, 0x58}}},
        {"lower-case k is no entry, the 1 after it is", "k 10 20\n", {{'1', 0, 0x20}}},
        {"missing second number", "K 10\n", {}},
        {"numbers that do not parse", "K zz 10\n", {}},
        {"two entries on one line", "K 58 1b K 5a 10\n", {{'K', 0x58, 0x1B}, {'K', 0x5A, 0x10}}},
        {"entries across lines", "K\n58\n\n1b\n", {{'K', 0x58, 0x1B}}},
        {"white space and CRLF", "  K\t6\t 2a\r\n2 4 1d\r\n", {{'K', 0x06, 0x2A}, {'2', 4, 0x1D}}},
    };
    const std::string dir = temp_dir();
    for (const RemapCase& c : cases) {
        const std::string path = dir + "/remap.key";
        write_file(path, std::string(c.text));
        load_key_tables(path.c_str());
        auto keys = default_keys;
        auto joysticks = default_joysticks;
        for (const Override& o : c.changes) {
            if (o.table == 'K')
                keys[o.index] = o.code;
            else
                joysticks[o.table - '1'][o.index] = o.code;
        }
        EXPECT_EQ(keyboard.key_table, keys) << c.what;
        EXPECT_EQ(keyboard.joystick_keys, joysticks) << c.what;
    }
}

TEST_F(Keyboard, RemappedKeysTakeEffectAndHighIndexesNever)
{
    const std::string path = temp_dir() + "/remap.key";
    write_file(path, std::string("K 22 46\nK 81 41\n"));
    load_key_tables(path.c_str());
    null_key_press(0x46);  // Scroll Lock
    EXPECT_EQ(key_lookup(0x22) & 0x80, 0);
    null_keys_release_all();
    null_key_press(0x41);  // F7, stored at 0x81 only
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(key_lookup(static_cast<std::uint8_t>(v)) & 0x80, 0x80) << v;
}

TEST_F(Keyboard, FirstSampleReadsRemapKeyFromTheCurrentDirectoryOnce)
{
    const std::string dir = temp_dir();
    write_file(dir + "/remap.key", std::string("K 22 58\n"));
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    keyboard.tables_ready = false;
    keyboard_sample();
    write_file(dir + "/remap.key", std::string("K 22 57\n"));
    keyboard_sample();
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(keyboard.tables_ready);
    EXPECT_EQ(keyboard.key_table[0x22], 0x58);
}

}  // namespace
