// Snapshots end to end on the free firmware: a run cut in two by
// --save-state and --load-state must give the very bytes of the run made in
// one go (screenshot, RAM dump, the sound of the frames after the cut), and
// the quick keys write and read the user's state directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/medium_identity.h"
#include "devices/memo5.h"
#include "support.h"

namespace {

Image read_image_file(const std::string& path)
{
    const std::string bytes = read_file(path);
    return Image(bytes.begin(), bytes.end());
}

const std::string roms = MO6_BINARY_DIR "/roms";
const std::string media = MO6_BINARY_DIR "/media";

struct Outputs {
    RunResult result;
    std::string png, ram, wav;
};

Outputs run(const std::string& dir, const std::string& tag, long frames, const std::string& keys,
            std::vector<std::string> extra, const std::map<std::string, std::string>& env = {})
{
    std::vector<std::string> args = {"--rom-dir",    roms,
                                     "--headless",   "--frames",
                                     std::to_string(frames), "--screenshot",
                                     dir + "/" + tag + ".png", "--dump-ram",
                                     dir + "/" + tag + ".ram", "--wav",
                                     dir + "/" + tag + ".wav"};
    write_file(dir + "/" + tag + ".keys", keys);
    args.insert(args.end(), {"--keys", dir + "/" + tag + ".keys"});
    args.insert(args.end(), extra.begin(), extra.end());
    Outputs o;
    o.result = run_mo6box(args, "", env);
    o.png = read_file(dir + "/" + tag + ".png");
    o.ram = read_file(dir + "/" + tag + ".ram");
    o.wav = read_file(dir + "/" + tag + ".wav");
    return o;
}

// The key script's lines from frame `from` on, renumbered from 0.
std::string shifted(const std::vector<std::pair<long, std::string>>& events, long from)
{
    std::ostringstream out;
    for (const auto& [frame, what] : events)
        if (frame >= from)
            out << frame - from << " " << what << "\n";
    return out.str();
}

std::string script(const std::vector<std::pair<long, std::string>>& events) { return shifted(events, 0); }

// Keys typing a command then Enter from `frame` on (3 frames down, 3 up each).
void type(std::vector<std::pair<long, std::string>>& events, long& frame, const std::string& command)
{
    events.push_back({frame, "type " + command});
    frame += static_cast<long>(command.size()) * 6 + 6;
    events.push_back({frame, "tap RETURN"});
    frame += 40;
}

constexpr std::size_t wav_header = 44;

}  // namespace

TEST(Snapshot, ARunCutInTwoGivesTheBytesOfTheRunInOneGo)
{
    struct Case {
        const char* what;
        std::vector<std::pair<long, std::string>> events;
        std::vector<std::string> media;
        long cut, after;
    };
    std::vector<Case> cases;
    cases.push_back({"the free firmware at its prompt", {}, {}, 80, 60});
    {
        Case c{"the demo tape mid-load", {}, {"--tape", media + "/demo.k7"}, 0, 250};
        long frame = 60;
        type(c.events, frame, "load");
        c.cut = frame + 60;
        cases.push_back(c);
    }
    cases.push_back({"the demo cartridge", {}, {"--cart", media + "/demo.m5"}, 25, 120});
    {
        // The cut falls within the three seconds before the 640 x 480 screen.
        Case c{"the 80-column screen", {}, {}, 0, 200};
        long frame = 60;
        type(c.events, frame, "modes");
        for (int k = 0; k < 5; ++k)
            c.events.push_back({frame += 60, "tap SPACE"});
        c.cut = frame + 50;
        cases.push_back(c);
    }
    {
        Case c{"the sound converter's sweep", {}, {}, 0, 100};
        long frame = 60;
        type(c.events, frame, "dac");
        c.cut = frame - 20;
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        const std::string dir = temp_dir();
        const Outputs whole = run(dir, "whole", c.cut + c.after, script(c.events), c.media);
        ASSERT_EQ(whole.result.status, 0) << c.what << ": " << whole.result.err;
        std::vector<std::string> save = c.media;
        save.insert(save.end(), {"--save-state", dir + "/cut.m6s"});
        const Outputs first = run(dir, "first", c.cut, script(c.events), save);
        ASSERT_EQ(first.result.status, 0) << c.what << ": " << first.result.err;
        // No --tape or --cart: the snapshot holds them.
        const Outputs second =
            run(dir, "second", c.after, shifted(c.events, c.cut), {"--load-state", dir + "/cut.m6s"});
        ASSERT_EQ(second.result.status, 0) << c.what << ": " << second.result.err;

        ASSERT_FALSE(whole.png.empty()) << c.what;
        EXPECT_TRUE(whole.png == second.png) << c.what << ": screenshots differ";
        ASSERT_EQ(whole.ram.size(), 131072u) << c.what;
        EXPECT_TRUE(whole.ram == second.ram) << c.what << ": RAM dumps differ";
        const std::size_t samples = static_cast<std::size_t>(c.after) * 200;
        ASSERT_EQ(second.wav.size(), wav_header + samples) << c.what;
        ASSERT_EQ(whole.wav.size(), wav_header + static_cast<std::size_t>(c.cut + c.after) * 200) << c.what;
        EXPECT_TRUE(whole.wav.substr(whole.wav.size() - samples) == second.wav.substr(wav_header))
            << c.what << ": sound differs";
    }
}

TEST(Snapshot, TheSameMediumIsAcceptedWithTheSnapshotAndAnotherRefused)
{
    const std::string dir = temp_dir();
    const Outputs first = run(dir, "first", 30, "", {"--cart", media + "/demo.m5", "--save-state", dir + "/s.m6s"});
    ASSERT_EQ(first.result.status, 0) << first.result.err;
    const Outputs same = run(dir, "same", 5, "", {"--load-state", dir + "/s.m6s", "--cart", media + "/demo.m5"});
    EXPECT_EQ(same.result.status, 0) << same.result.err;
    write_file(dir + "/other.m5", Image(8192, 0x39));
    const Outputs other = run(dir, "other", 5, "", {"--load-state", dir + "/s.m6s", "--cart", dir + "/other.m5"});
    EXPECT_EQ(other.result.status, 2);
    EXPECT_NE(other.result.err.find("not the cartridge of the snapshot"), std::string::npos) << other.result.err;
}

TEST(Snapshot, QuickSaveAndLoadUseTheStateDirectoryUnderTheMediumsName)
{
    const std::string dir = temp_dir();
    const std::map<std::string, std::string> env = {{"XDG_STATE_HOME", dir + "/state"}, {"HOME", dir + "/home"}};
    // Saved at frame 40, then 60 frames on; loaded at once in a new run.
    const Outputs saved = run(dir, "saved", 100, "40 tap F7\n", {"--cart", media + "/demo.m5"}, env);
    ASSERT_EQ(saved.result.status, 0) << saved.result.err;
    // The cartridge's 8 KB as the bank holds them: a short image ends in 0xFF.
    std::string cart = read_file(media + "/demo.m5").substr(0, memo5_size);
    cart.resize(memo5_size, '\xFF');
    const std::string path = dir + "/state/mo6box/" +
                             medium_identity("demo", Image(cart.begin(), cart.end())) + ".m6s";
    EXPECT_NE(saved.result.out.find("state saved in slot 1: " + path), std::string::npos) << saved.result.out;
    EXPECT_FALSE(read_file(path).empty());
    const Outputs loaded = run(dir, "loaded", 60, "0 tap F8\n", {"--cart", media + "/demo.m5"}, env);
    ASSERT_EQ(loaded.result.status, 0) << loaded.result.err;
    EXPECT_NE(loaded.result.out.find("state loaded from slot 1: " + path), std::string::npos) << loaded.result.out;
    EXPECT_TRUE(saved.png == loaded.png);
    EXPECT_TRUE(saved.ram == loaded.ram);

    // Without a medium the name is the program's; a missing file is named.
    // A relative XDG_STATE_HOME is ignored, as the XDG rules say.
    const Outputs none = run(dir, "none", 5, "0 tap F8\n", {}, {{"XDG_STATE_HOME", "state"}, {"HOME", dir + "/home"}});
    EXPECT_NE(none.result.out.find("cannot load the state: " + dir + "/home/.local/state/mo6box/mo6box.m6s: "),
              std::string::npos)
        << none.result.out;
}

// Alt+1 .. Alt+9 choose the quick slot of the medium: slot 1 is the file a
// quick save has always had, slot N the identity with "-N"; F8 loads the
// slot chosen, and each message names it.
TEST(Snapshot, QuickSlotsOfOneMedium)
{
    const std::string dir = temp_dir();
    const std::map<std::string, std::string> env = {{"XDG_STATE_HOME", dir + "/state"}, {"HOME", dir + "/home"}};
    const std::string tape = media + "/demo.k7";
    const std::string keys = "30 tap F7\n50 type help\n80 tap RETURN\n"
                             "120 press ALT 2\n121 release ALT 2\n130 tap F7\n";
    const Outputs saved = run(dir, "saved", 140, keys, {"--tape", tape}, env);
    ASSERT_EQ(saved.result.status, 0) << saved.result.err;
    const std::string base = dir + "/state/mo6box/" + medium_identity("demo", read_image_file(tape));
    EXPECT_NE(saved.result.out.find("state saved in slot 1: " + base + ".m6s\n"), std::string::npos)
        << saved.result.out;
    EXPECT_NE(saved.result.out.find("state saved in slot 2: " + base + "-2.m6s\n"), std::string::npos)
        << saved.result.out;

    const Outputs one = run(dir, "one", 5, "0 tap F8\n", {"--tape", tape}, env);
    const Outputs two = run(dir, "two", 5, "0 press ALT 2\n1 release ALT 2\n2 tap F8\n", {"--tape", tape}, env);
    EXPECT_NE(one.result.out.find("state loaded from slot 1: " + base + ".m6s"), std::string::npos) << one.result.out;
    EXPECT_NE(two.result.out.find("state loaded from slot 2: " + base + "-2.m6s"), std::string::npos) << two.result.out;
    // Slot 2 holds the help the user typed after slot 1 was saved.
    EXPECT_FALSE(one.png == two.png);
    const Outputs three = run(dir, "three", 5, "0 press ALT 3\n1 release ALT 3\n2 tap F8\n", {"--tape", tape}, env);
    EXPECT_NE(three.result.out.find("cannot load the state: " + base + "-3.m6s"), std::string::npos)
        << three.result.out;
}

// Shift+F8 puts the machine back as it was before the last quick load, once.
TEST(Snapshot, AQuickLoadCanBeUndoneOnce)
{
    const std::string dir = temp_dir();
    const std::map<std::string, std::string> env = {{"XDG_STATE_HOME", dir + "/state"}, {"HOME", dir + "/home"}};
    const std::string keys = "40 tap F7\n60 type help\n90 tap RETURN\n150 tap F8\n";
    const Outputs loaded = run(dir, "loaded", 200, keys, {}, env);
    const Outputs undone =
        run(dir, "undone", 200, keys + "155 press LSHIFT F8\n156 release LSHIFT F8\n170 press LSHIFT F8\n171 release LSHIFT F8\n", {}, env);
    const Outputs typed = run(dir, "typed", 200, "60 type help\n90 tap RETURN\n", {}, env);
    ASSERT_EQ(undone.result.status, 0) << undone.result.err;
    EXPECT_NE(undone.result.out.find("mo6box: load undone\n"), std::string::npos) << undone.result.out;
    EXPECT_NE(undone.result.out.find("mo6box: no load to undo\n"), std::string::npos) << undone.result.out;
    EXPECT_EQ(loaded.result.out.find("load undone"), std::string::npos);
    // The load took the typing away; the undo brings it back.
    EXPECT_FALSE(loaded.png == typed.png);
    EXPECT_TRUE(undone.png == typed.png);
}

// A quick save found under the medium's former name but made with another
// medium of that name is not loaded: the machine and its medium stay.
TEST(Snapshot, AQuickLoadOfAnotherMediumIsRefused)
{
    const std::string dir = temp_dir();
    const std::map<std::string, std::string> env = {{"XDG_STATE_HOME", dir + "/state"}, {"HOME", dir + "/home"}};
    std::filesystem::create_directories(dir + "/a");
    std::filesystem::create_directories(dir + "/b");
    write_file(dir + "/a/game.k7", Image(300, 0x11));
    write_file(dir + "/b/game.k7", Image(300, 0x22));
    std::filesystem::create_directories(dir + "/state/mo6box");
    const Outputs other = run(dir, "other", 20, "", {"--tape", dir + "/b/game.k7", "--save-state",
                                                    dir + "/state/mo6box/game.m6s"}, env);
    ASSERT_EQ(other.result.status, 0) << other.result.err;
    const Outputs refused = run(dir, "refused", 80, "50 tap F8\n", {"--tape", dir + "/a/game.k7"}, env);
    const Outputs plain = run(dir, "plain", 80, "", {"--tape", dir + "/a/game.k7"}, env);
    ASSERT_EQ(refused.result.status, 0) << refused.result.err;
    EXPECT_NE(refused.result.out.find("mo6box: not loaded: " + dir + "/state/mo6box/game.m6s was saved with another medium"),
              std::string::npos)
        << refused.result.out;
    EXPECT_TRUE(refused.ram == plain.ram);
    EXPECT_TRUE(refused.png == plain.png);
}

TEST(Snapshot, RewindStepsBackAndTheMachineRunsOnFromThere)
{
    // "help" typed at frame 60, Alt+Backspace held over frames 200..260.
    // Snapshots were kept after frames 20, 40, ..., 200; one step back every
    // two ticks empties the ring well within the hold, so the machine stands
    // at its state after frame 20. Frame 260 still rewinds (the release is
    // seen in its sampling), and frames 261..299 run on: 39 frames, the
    // machine of a plain run of 59 frames, with no trace of the typing.
    const std::string dir = temp_dir();
    const std::string keys = "60 type help\n90 tap RETURN\n200 press ALT BACKSPACE\n260 release ALT BACKSPACE\n";
    const Outputs rewound = run(dir, "rewound", 300, keys, {});
    ASSERT_EQ(rewound.result.status, 0) << rewound.result.err;
    const Outputs typed = run(dir, "typed", 200, keys, {});
    const Outputs plain = run(dir, "plain", 59, "", {});
    ASSERT_EQ(plain.ram.size(), 131072u);
    EXPECT_FALSE(typed.ram == plain.ram) << "the typing must show for the test to mean anything";
    EXPECT_TRUE(rewound.ram == plain.ram);
    EXPECT_TRUE(rewound.png == plain.png);
}
