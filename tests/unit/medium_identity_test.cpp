// The names of the files that belong to one medium: a crafted medium name
// (from a snapshot, or a file named so) never decides where a quick save
// goes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/medium_identity.h"
#include "app/state_files.h"
#include "devices/cassette.h"
#include "devices/memo5.h"
#include "support.h"

namespace {

const Image content = {1, 2, 3};

std::string stem_of(const std::string& identity) { return identity.substr(0, identity.size() - 9); }

}  // namespace

TEST(MediumIdentity, KeepsASmallSetOfCharactersOfTheName)
{
    struct Case {
        std::string name, stem;
    };
    const Case cases[] = {
        {"demo", "demo"},
        {"Jeu de l'oie (1986)", "Jeu_de_l_oie_1986"},
        {"../../../victim.txt", "victim_txt"},
        {std::string("victim.txt\0", 11), "victim_txt"},
        {"a/b\r\nc", "a_b_c"},
        {"été", "t"},
        {"..", "medium"},
        {"", "medium"},
        {"--", "--"},
        {std::string(100, 'x'), std::string(medium_identity_name_size, 'x')},
        {"abcdefghijklmnopqrstuvw yz", "abcdefghijklmnopqrstuvw"},
    };
    for (const Case& c : cases) {
        const std::string identity = medium_identity(c.name, content);
        EXPECT_EQ(stem_of(identity), c.stem) << c.name;
        ASSERT_EQ(identity.size(), c.stem.size() + 9) << c.name;
        EXPECT_EQ(identity[c.stem.size()], '-') << c.name;
        EXPECT_EQ(identity.find_first_not_of("0123456789abcdef", c.stem.size() + 1), std::string::npos) << identity;
    }
}

TEST(MediumIdentity, TheHashTellsContentsApartAndNotNames)
{
    const std::string a = medium_identity("game", content);
    EXPECT_EQ(a, medium_identity("game", Image{1, 2, 3}));
    EXPECT_NE(a, medium_identity("game", Image{1, 2, 4}));
    EXPECT_NE(a, medium_identity("game", Image{1, 2, 3, 0}));
    EXPECT_EQ(a.substr(5), medium_identity("other", content).substr(6));
    // Fixed across hosts and runs: quick saves made on one are found on another.
    EXPECT_EQ(medium_identity("demo", {}), "demo-4fd0bfc1");
    EXPECT_EQ(a, "game-b78697b3");
}

// A medium named to climb out of the state directory, and one whose name
// ends in a NUL to drop the ".m6s": the quick save stays in the directory.
TEST(MediumIdentity, AQuickSaveStaysInTheStateDirectoryWhateverTheMediumsName)
{
    const std::string dir = temp_dir();
    const char* saved_state = std::getenv("XDG_STATE_HOME");
    const std::string saved = saved_state ? saved_state : "";
    setenv("XDG_STATE_HOME", (dir + "/a/b/state").c_str(), 1);
    fresh_machine();
    write_file(dir + "/victim.txt", std::string("the user's file\n"));
    for (const std::string& name : {std::string("../../../../victim.txt"), std::string("../../../../victim.txt\0", 23)}) {
        cartridge.loaded = true;
        cartridge.name = name;
        const std::string path = quick_state_path();
        EXPECT_EQ(path.rfind(dir + "/a/b/state/mo6box/victim_txt-", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), ".m6s");
        quick_save();
        EXPECT_FALSE(read_file(path).empty()) << path;
    }
    EXPECT_EQ(read_file(dir + "/victim.txt"), "the user's file\n");
    EXPECT_TRUE(read_file(dir + "/victim.txt.m6s").empty());
    cartridge = CartridgeState{};
    if (saved_state)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}
