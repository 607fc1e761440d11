// The tape and cartridge choosers' lists, the recent media kept in the
// settings file, taking a medium out from the menus, and the English text of
// a missing ROM image.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "app/image_file.h"
#include "app/options.h"
#include "app/recent_media.h"
#include "app/run_control.h"
#include "app/settings.h"
#include "app/text.h"
#include "devices/cassette.h"
#include "devices/memo5.h"
#include "dialog_script.h"
#include "memory/pages.h"
#include "support.h"
#include "ui/file_list.h"
#include "ui/media_dialogs.h"
#include "ui/menus.h"

namespace {

std::vector<std::string> labels(const FileList& list)
{
    std::vector<std::string> out;
    for (const FileEntry& e : list.entries)
        out.push_back(e.label);
    return out;
}

// A folder as a user's media folder looks: tapes in two cases, a
// cartridge, a text, hidden names, a subfolder with a tape of its own.
std::string media_folder()
{
    const std::string dir = temp_dir();
    for (const char* name : {"game.k7", "GAME2.K7", "other.m5", "readme.txt", ".hidden.k7", "k7"})
        write_file(dir + "/" + name, Image{1});
    std::filesystem::create_directories(dir + "/sub");
    std::filesystem::create_directories(dir + "/.cache");
    std::filesystem::create_directories(dir + "/games.k7");  // a folder, whatever its name
    write_file(dir + "/sub/inner.k7", Image{1});
    return dir;
}

struct RecentScope {
    RecentScope() { recent_media = RecentMedia{}; }
    ~RecentScope()
    {
        recent_media = RecentMedia{};
        settings = Settings{};
        options = Options{};
    }
};

}  // namespace

TEST(FileList, ListsFoldersThenTheMediumsFilesAndFollowsTheTypedText)
{
    const std::string dir = media_folder();
    const std::vector<std::string> recent = {"/x/k7/a.k7", "/b.k7"};
    struct Case {
        std::string text;
        const char* extension;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {dir + "/", "K7", {"* a.k7 (k7/)", "* b.k7 (/)", "../", "games.k7/", "sub/", "GAME2.K7", "game.k7"}},
        {dir + "/", "m5", {"* a.k7 (k7/)", "* b.k7 (/)", "../", "games.k7/", "sub/", "other.m5"}},
        // The letters after the last '/' narrow the list, in any case; the
        // recent media and the parent give way while a name is typed.
        {dir + "/ga", "K7", {"games.k7/", "GAME2.K7", "game.k7"}},
        {dir + "/GAME.", "K7", {"game.k7"}},
        {dir + "/zz", "K7", {}},
        // A folder typed with its '/' is listed at once.
        {dir + "/sub/", "K7", {"* a.k7 (k7/)", "* b.k7 (/)", "../", "inner.k7"}},
        {dir + "/nowhere/", "K7", {"* a.k7 (k7/)", "* b.k7 (/)", "../"}},
    };
    for (const Case& c : cases) {
        const FileList list = list_for_text(c.text, c.extension, recent);
        EXPECT_EQ(labels(list), c.shown) << c.text;
    }
    const FileList list = list_for_text(dir + "/ga", "K7", recent);
    EXPECT_EQ(list.folder, dir + "/");
    EXPECT_EQ(list.prefix, "ga");
    EXPECT_EQ(list.entries.back().path, dir + "/game.k7");
    EXPECT_EQ(list.entries.back().kind, FileEntry::Kind::File);
    EXPECT_EQ(list.entries.front().kind, FileEntry::Kind::Folder);
    EXPECT_EQ(list_for_text(dir + "/", "K7", recent).entries[0].path, "/x/k7/a.k7");
    for (const FileEntry& e : list_for_text("/", "K7", {}).entries)
        EXPECT_NE(e.kind, FileEntry::Kind::Parent) << "the root has no parent";
}

// Names on disk are UTF-8, the dialogs' text Latin-1: a name is shown in
// Latin-1 where it can be, '?' elsewhere, and chosen by its own bytes.
TEST(FileList, NamesShownInTheDialogsLetters)
{
    const std::string dir = temp_dir();
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"caf\xC3\xA9.k7", "caf\xE9.k7"},
        {"\xE2\x82\xAC.k7", "?.k7"},        // the euro sign: no Latin-1 letter
        {"bad\xE9.k7", "bad?.k7"},            // a Latin-1 byte, no UTF-8
        {"cut\xC3.k7", "cut?.k7"},            // a sequence cut short
        {"\xF0\x9F\x8E\xB5.k7", "?.k7"},    // four bytes, one character
        {"tab\t.k7", "tab?.k7"},
    };
    for (const Case& c : cases) {
        write_file(dir + "/" + c.name, Image{1});
        const FileList list = list_for_text(dir + "/", "K7", {});
        ASSERT_EQ(list.entries.size(), 2u) << c.name;
        EXPECT_EQ(list.entries[1].label, c.shown) << c.name;
        EXPECT_EQ(list.entries[1].path, dir + "/" + c.name);
        std::filesystem::remove(dir + "/" + c.name);
    }
}

TEST(FileList, TheCurrentDirectoryWhenNoFolderIsTyped)
{
    const std::string dir = media_folder();
    InDirectory here(dir);
    const FileList list = list_for_text("g", "K7", {});
    EXPECT_EQ(list.folder, "");
    EXPECT_EQ(labels(list), (std::vector<std::string>{"games.k7/", "GAME2.K7", "game.k7"}));
    EXPECT_EQ(list.entries.back().path, "game.k7");
}

TEST(FileList, StartTextAndMovingBetweenFolders)
{
    const std::string dir = media_folder();
    struct Start {
        std::string start, text;
    };
    const Start starts[] = {
        {"", "./"},
        {".", "./"},
        {dir, dir + "/"},
        {dir + "/", dir + "/"},
        {dir + "/game.k7", dir + "/"},       // the folder of the last medium chosen
        {dir + "/gone.k7", dir + "/"},       // even when it has gone
        {"game.k7", "./"},
    };
    for (const Start& s : starts)
        EXPECT_EQ(chooser_start_text(s.start), s.text) << s.start;

    const FileEntry parent{FileEntry::Kind::Parent, "../", ""};
    struct Up {
        const char* folder;
        const char* entered;
    };
    const Up ups[] = {
        {"a/b/", "a/"}, {"/a/", "/"}, {"/a/b/", "/a/"}, {"a/", "./"}, {"", "../"},
        {"./", "../"},  {"../", "../../"}, {"./k7/", "./"}, {"a//", "./"},
    };
    for (const Up& u : ups)
        EXPECT_EQ(entered_folder(u.folder, parent), u.entered) << u.folder;
    EXPECT_EQ(entered_folder(dir + "/", {FileEntry::Kind::Folder, "sub/", dir + "/sub"}), dir + "/sub/");
}

TEST(RecentMedia, NewestFirstOnceEachAndAtMostEight)
{
    RecentScope scope;
    const std::string dir = temp_dir();
    for (int i = 0; i < 10; ++i)
        write_file(dir + "/t" + std::to_string(i) + ".k7", Image{1});
    for (int i = 0; i < 10; ++i)
        remember_recent(MediumKind::Tape, (dir + "/t" + std::to_string(i) + ".k7").c_str());
    ASSERT_EQ(recent_media.tapes.size(), recent_limit);
    EXPECT_EQ(recent_media.tapes.front(), dir + "/t9.k7");
    EXPECT_EQ(recent_media.tapes.back(), dir + "/t2.k7");

    // The same file again, by another spelling of its path: moved to the
    // front, not listed twice.
    {
        InDirectory here(dir);
        remember_recent(MediumKind::Tape, "./t5.k7");
    }
    EXPECT_EQ(recent_media.tapes.front(), dir + "/t5.k7");
    EXPECT_EQ(std::count(recent_media.tapes.begin(), recent_media.tapes.end(), dir + "/t5.k7"), 1);
    EXPECT_EQ(recent_media.tapes.size(), recent_limit);

    remember_recent(MediumKind::Tape, (dir + "/missing.k7").c_str());
    remember_recent(MediumKind::Tape, dir.c_str());  // a folder is no medium
    EXPECT_EQ(recent_media.tapes.front(), dir + "/t5.k7");
    EXPECT_TRUE(recent_media.cartridges.empty()) << "the kinds keep lists of their own";

    // A file deleted since is no longer offered.
    std::filesystem::remove(dir + "/t9.k7");
    const std::vector<std::string> offered = existing_recent(MediumKind::Tape);
    EXPECT_EQ(offered.size(), recent_limit - 1);
    EXPECT_EQ(std::find(offered.begin(), offered.end(), dir + "/t9.k7"), offered.end());
}

TEST(RecentMedia, PathsComeBackFromTheFileAsTheyWent)
{
    for (const std::string path :
         {"/plain/game.k7", "/with space/a b.k7", " lead", "trail ", "/a #1/b;c.k7", "/100%/x.k7", "/line\nend.k7",
          "/tab\t.k7", "/caf\xC3\xA9.k7"}) {
        const std::string value = recent_value(path);
        EXPECT_EQ(recent_path(std::string(trim_blanks(value))), path) << value;
        EXPECT_EQ(value.find_first_of("\n#;"), std::string::npos) << value;
    }
    // What a user writes by hand reads as it is; a '%' without two digits too.
    EXPECT_EQ(recent_path("/home/u/k7/game.k7"), "/home/u/k7/game.k7");
    EXPECT_EQ(recent_path("/50%.k7"), "/50%.k7");
    EXPECT_EQ(recent_path("/a%2"), "/a%2");
}

TEST(RecentMedia, KeptInTheSettingsFileWithTheUsersOwnLines)
{
    RecentScope scope;
    const std::string dir = temp_dir();
    for (const char* name : {"a #1.k7", "b.k7", "c.m5"})
        write_file(dir + "/" + name, Image{1});
    const std::string path = dir + "/mo6box.ini";
    write_file(path, "# mine\n[window]\nscale = 3   # big\n\n[recent]\ntape = " + dir +
                         "/b.k7\ntape = " + dir + "/gone.k7\ncartridge = " + dir +
                         "/c.m5\n\n[machine]\nspeed = fast\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_settings(path), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(recent_media.tapes, (std::vector<std::string>{dir + "/b.k7", dir + "/gone.k7"}));
    EXPECT_EQ(recent_media.cartridges, (std::vector<std::string>{dir + "/c.m5"}));

    remember_recent(MediumKind::Tape, (dir + "/a #1.k7").c_str());
    remember_recent_media();  // as a window run does after each choice
    const std::string text = read_file(path);
    EXPECT_EQ(text, "# mine\n[window]\nscale = 3   # big\n\n[machine]\nspeed = fast\n\n[recent]\n"
                    "# the tapes and cartridges chosen lately, newest first (kept by the program)\n"
                    "tape = " + dir + "/a %231.k7\ntape = " + dir + "/b.k7\ncartridge = " + dir + "/c.m5\n");

    // The next start reads the same lists back, the tape gone dropped.
    recent_media = RecentMedia{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_settings(path), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(recent_media.tapes, (std::vector<std::string>{dir + "/a #1.k7", dir + "/b.k7"}));

    // A line of another kind is skipped with a warning naming it.
    write_file(path, "[recent]\ndisk = /a.fd\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_settings(path), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(":2: unknown recent medium \"disk\" (tape, cartridge)"),
              std::string::npos);

    // No file yet: written whole, the section with it.
    std::filesystem::remove(path);
    remember_recent_media();
    EXPECT_NE(read_file(path).find("\n[recent]\n"), std::string::npos);
    EXPECT_NE(read_file(path).find("\n[machine]\n"), std::string::npos);
}

TEST(Eject, TheTapeAndTheCartridgeTakenOutFromTheMenusSaySo)
{
    fresh_machine();
    const std::string dir = temp_dir();
    write_file(dir + "/t.k7", Image{0xA5});
    Image cart(8192, 0x12);
    write_file(dir + "/c.m5", cart);
    ASSERT_TRUE(insert_tape((dir + "/t.k7").c_str()));
    ASSERT_TRUE(load_memo5_file((dir + "/c.m5").c_str()));
    const std::uint32_t changes = media_changes;

    DialogScript s;
    s.dialogs = {{DialogId::Main, main_tape}, {DialogId::Cassette, cassette_eject},
                 {DialogId::Main, main_eject_cartridge}, {DialogId::Main, main_eject_cartridge},
                 {DialogId::Main, main_tape}, {DialogId::Cassette, cassette_eject}};
    ScriptedDialogs guard(s);
    main_menu();
    EXPECT_FALSE(tape.inserted);
    EXPECT_TRUE(tape.image.empty());
    EXPECT_EQ(picture_message(), "tape taken out: t");
    main_menu();
    EXPECT_FALSE(cartridge.loaded);
    EXPECT_EQ(memory.cartridge_bank[0], 0) << "the bank as it is at start, with no cartridge";
    EXPECT_EQ(memory.cartridge_bank[memo5_size - 1], 0);
    EXPECT_EQ(picture_message(), "cartridge taken out: c");
    EXPECT_EQ(media_changes, changes + 2);
    main_menu();
    EXPECT_EQ(picture_message(), "no cartridge to take out");
    main_menu();
    EXPECT_EQ(picture_message(), "no tape to take out");
    EXPECT_EQ(media_changes, changes + 2);
    EXPECT_TRUE(s.dialogs.empty());
}

TEST(Eject, TheCassetteAndMainMenusTakeTheEjectShortcutInBothLanguages)
{
    // A recorded run's dialog lines name buttons by their letters.
    for (bool english : {false, true}) {
        set_dialog_language(english);
        const char letter = english ? 'e' : 'j';
        for (DialogId id : {DialogId::Main, DialogId::Cassette}) {
            const int eject = id == DialogId::Main ? main_eject_cartridge : cassette_eject;
            EXPECT_EQ(dialog_replay_keys(id, dialog_choices(id), eject), std::string(1, letter));
        }
    }
    set_dialog_language(false);
}

TEST(StartUp, AMissingImageInEnglish)
{
    const std::string dir = make_rom_dir({}, {"b01.bin"});
    const RunResult en = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "1", "--language", "en"});
    EXPECT_EQ(en.status, 1);
    EXPECT_EQ(en.err.substr(0, 22), "Missing file: b01.bin\n") << en.err;
    const RunResult fr = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "1", "--language", "fr"});
    EXPECT_EQ(fr.err.substr(0, 27), "Manque le fichier :b01.bin\n") << fr.err;
}
