#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/frame_loop.h"
#include "app/hotkeys.h"
#include "app/key_help.h"
#include "app/key_script.h"
#include "devices/keyboard.h"
#include "support.h"

namespace {

constexpr std::uint8_t alt = 0x38, key_k = 0x25, f1 = 0x3B;

std::string readme_keys_table()
{
    std::ifstream in(std::string(MO6_TEST_DATA) + "/../../README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const std::string start = "<!-- keys: the output of mo6box --print-keys with the default keys -->\n";
    const std::size_t from = s.find(start), to = s.find("<!-- end of keys -->");
    if (from == std::string::npos || to == std::string::npos || to < from)
        return "(no keys table in README)";
    return s.substr(from + start.size(), to - from - start.size());
}

struct KeyHelp : ::testing::Test {
    void SetUp() override
    {
        hotkeys_reset_defaults();
        default_key_tables();
    }
    void TearDown() override
    {
        hotkeys_reset_defaults();
        default_key_tables();
        key_picture = nullptr;
    }
};

TEST_F(KeyHelp, ReadmeCarriesTheTableOfTheDefaultKeys)
{
    EXPECT_EQ(readme_keys_table(), key_table_text()) << "README's table is mo6box --print-keys's output";
}

TEST_F(KeyHelp, TheTableFollowsRemapKeyAndTheSettings)
{
    apply_remap_text("K 58 1b\nK 22 57\n2 0 4a\nK 30 0\n");
    ASSERT_TRUE(hotkey_bind("keys", "F1"));
    ASSERT_TRUE(hotkey_bind("slot_3", "Alt+Shift+3"));
    const std::string table = key_table_text();
    for (const char* row : {"| / (0x58) | right bracket |", "| key (0x22) | F11, taken by fullscreen |", "| . (0x30) | none |",
                            "| F1 | the MO6 keyboard", "| F1 (0x74) | F1, taken by keys |", "| Alt+Shift+3 | slot 3 for F7 and F8 |",
                            "| Alt+2 | slot 2 for F7 and F8 |", "| joystick 1 | up keypad minus, down Up arrow"})
        EXPECT_NE(table.find(row), std::string::npos) << row << " in\n" << table;
    EXPECT_EQ(table.find("Alt+1 .. Alt+9"), std::string::npos) << "the slots apart once one moved";
    EXPECT_EQ(table.find("Alt+K"), std::string::npos) << "F1 took the picture's place";
}

TEST_F(KeyHelp, KeysAloneTakeTheirPcKeyFromTheMachineAndCombinationsDoNot)
{
    ASSERT_TRUE(hotkey_bind("screenshot", "0xD0"));  // the E0 Down arrow alone
    struct Case {
        std::uint8_t code;
        const char* taken_by;
    };
    const Case cases[] = {
        {0x01, "menu"},         {0x44, "menu"},  {0x57, "fullscreen"},  // F11, either twin
        {0x1C, nullptr},                                                // Enter of Alt+Enter
        {0x42, "quick_load"},                                           // F8; Shift+F8 leaves it alone
        {0xD0, "screenshot"},   {0x50, nullptr},                        // keypad 2 still plays
        {0x19, nullptr},        {0x00, nullptr},
    };
    for (const Case& c : cases) {
        const char* by = key_taken_by(c.code);
        EXPECT_EQ(std::string(by ? by : "-"), std::string(c.taken_by ? c.taken_by : "-")) << int(c.code);
    }
}

TEST(KeyLabels, ShortNamesInEitherLanguage)
{
    struct Case {
        std::uint8_t code;
        const char* english;
        const char* french;
    };
    const Case cases[] = {
        {0x10, "Q", "Q"},       {0x39, "Space", "Espace"}, {0xC8, "Up", "Haut"},
        {0xB5, "KP/", "Pav/"},  {0x00, "", ""},            {0x7F, "7F", "7F"},  // no such key: its code
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc_key_label(c.code, true), c.english) << int(c.code);
        EXPECT_EQ(pc_key_label(c.code, false), c.french) << int(c.code);
    }
    EXPECT_EQ(pc_key_name(0x48), "Up arrow (also keypad 8)");
    EXPECT_EQ(pc_key_name(0x7F), "code 0x7F");
}

// The picture runs between frames, once a press; the machine sees neither
// its key nor F1 meanwhile, and F1 stays the MO6's key while Alt+K has it.
int pictures = 0;
bool k_seen_in_picture = false;

struct KeyPicture : KeyHelp {
    void SetUp() override
    {
        KeyHelp::SetUp();
        ASSERT_TRUE(fresh_keyboard_machine());
        poke(0x4000, {0x20, 0xFE});  // BRA *
        poke(0xFFFE, {0x40, 0x00});
        frame_loop_start();
        pictures = 0;
        key_picture = [] {
            ++pictures;
            k_seen_in_picture = (key_lookup(0x14) & 0x80) == 0;
        };
    }
    static bool machine_sees(std::uint8_t mo6_key) { return (key_lookup(mo6_key) & 0x80) == 0; }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            run_frame();
    }
};

TEST_F(KeyPicture, AltKShowsItOnceAPressAndF1StaysTheMachines)
{
    null_key_press(alt);
    null_key_press(key_k);
    frames(3);
    EXPECT_EQ(pictures, 1) << "once, however long Alt+K is held";
    EXPECT_FALSE(k_seen_in_picture);
    EXPECT_FALSE(machine_sees(0x14)) << "the K of Alt+K";
    null_key_release(key_k);
    null_key_release(alt);
    frames(2);

    null_key_press(f1);
    frames(2);
    EXPECT_EQ(pictures, 1);
    EXPECT_TRUE(machine_sees(0x74)) << "F1 plays the MO6's F1";
    null_key_release(f1);
    frames(1);

    ASSERT_TRUE(hotkey_bind("keys", "F1"));
    null_key_press(f1);
    frames(2);
    EXPECT_EQ(pictures, 2) << "F1 once the settings give it the picture";
    EXPECT_FALSE(machine_sees(0x74));
    null_key_release(f1);
    frames(1);
}

} // namespace
