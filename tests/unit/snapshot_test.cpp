// Snapshot files the loader must refuse, each with a one-line message naming
// the file and the problem and with the machine left exactly as it was; and
// the rewind ring stepping back to the frames it kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <algorithm>
#include <functional>

#include "frame/frame.h"
#include "app/rewind.h"
#include "app/rom_images.h"
#include "app/run_control.h"
#include "app/snapshot.h"
#include "app/snapshot_sections.h"
#include "cpu/cpu_state.h"
#include "devices/cassette.h"
#include "devices/memo5.h"
#include "memory/pages.h"
#include "snapshot_bytes.h"
#include "support.h"
#include "video/palette.h"
#include "video/screen.h"
#include "app/frame_loop.h"
#include "app/image_file.h"

namespace {

constexpr std::size_t header = snapshot_header_size;

// Offset of the named section's directory entry (name, then length).
std::size_t section_at(const Bytes& b, const char* name)
{
    const std::size_t at = find_section(b, name);
    if (at < b.size())
        return at;
    ADD_FAILURE() << "no section " << name;
    return header;
}

// A machine with some state of its own: registers, memory, a colour.
void busy_machine()
{
    fresh_machine();
    // The picture drawn from the fresh memory, as a run's start draws it: the
    // snapshots carry what the surface shows, and a restore redraws it all.
    screen_setup();
    cpu_state.PC = 0x2400;
    cpu_state.A = 0x12;
    poke(0x2400, {0x86, 0x55, 0x20, 0xFC});  // LDA #$55; BRA *-2
    palette_data_write(0x3C);
    for (int i = 0; i < 3; ++i)
        run_frame();
}

}  // namespace

TEST(Snapshot, BadFilesAreRefusedWithTheirProblemAndTheMachineUnchanged)
{
    busy_machine();
    Bytes good;
    capture_snapshot(good);
    ASSERT_GT(good.size(), 131072u);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* problem;
    };
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "empty file, not a snapshot"},
        {"not a snapshot", [](Bytes& b) { b.assign(100, 'x'); }, "not a snapshot"},
        {"cut in the header", [](Bytes& b) { b.resize(12); }, "truncated"},
        {"cut in a section", [](Bytes& b) { b.resize(b.size() / 2); }, "truncated"},
        {"last byte missing", [](Bytes& b) { b.pop_back(); }, "truncated"},
        {"a later version", [](Bytes& b) { put32(b, 8, snapshot_version + 1); reseal(b); },
         "snapshot format version 4, this program reads up to 3"},
        {"version 0", [](Bytes& b) { put32(b, 8, 0); reseal(b); }, "snapshot format version 0, this program reads up to 3"},
        {"another machine", [](Bytes& b) { b[12] = 'T'; b[13] = 'O'; reseal(b); },
         "snapshot of another machine (TO6)"},
        {"bad checksum", [](Bytes& b) { b[b.size() / 2] ^= 1; }, "bad checksum"},
        {"checksum itself wrong", [](Bytes& b) { b.back() ^= 0x80; }, "bad checksum"},
        {"unknown section", [](Bytes& b) { std::memcpy(&b[section_at(b, "mouse")], "joypad\0\0", 8); reseal(b); },
         "unknown section \"joypad\""},
        {"missing section",
         [](Bytes& b) {
             const std::size_t at = section_at(b, "mouse");
             b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 12 + le32(b, at + 8)));
             put32(b, 20, le32(b, 20) - 1);
             reseal(b);
         },
         "missing section \"mouse\""},
        {"a section twice",
         [](Bytes& b) {
             const std::size_t at = section_at(b, "io");
             const Bytes io(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 12 + le32(b, at + 8)));
             b.insert(b.end() - 4, io.begin(), io.end());
             put32(b, 20, le32(b, 20) + 1);
             reseal(b);
         },
         "section \"io\" twice"},
        {"huge section length", [](Bytes& b) { put32(b, section_at(b, "cpu") + 8, 0xFFFFFFF0u); reseal(b); },
         "truncated"},
        {"section longer than its fields",
         [](Bytes& b) {
             const std::size_t at = section_at(b, "io");
             b.insert(b.begin() + static_cast<long>(at + 12), 0);
             put32(b, at + 8, le32(b, at + 8) + 1);
             reseal(b);
         },
         "section \"io\" is damaged"},
        {"page outside its bank",
         [](Bytes& b) {
             // Page 0's entry in the memory section: bank 0, page 9 of 4.
             b[section_at(b, "memory") + 12 + 8 * 16384 + 4096 + 1] = 9;
             reseal(b);
         },
         "section \"memory\" is damaged"},
        {"palette pointer past 31", [](Bytes& b) { b[section_at(b, "palette") + 12 + 32] = 40; reseal(b); },
         "section \"palette\" is damaged"},
        // The first image's name, "b128.bin", given a line end.
        {"a ROM image's name unprintable", [](Bytes& b) { b[section_at(b, "roms") + 12 + 1 + 2 + 4] = '\n'; reseal(b); },
         "section \"roms\" is damaged"},
        {"bytes after the sections", [](Bytes& b) { b.insert(b.end() - 4, 7); reseal(b); },
         "bytes after the last section"},
    };
    const std::string dir = temp_dir();
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        const std::string path = dir + "/bad.m6s";
        write_file(path, Image(bad.begin(), bad.end()));
        std::string error;
        EXPECT_FALSE(load_snapshot(path, error)) << c.what;
        EXPECT_EQ(error, path + ": " + c.problem) << c.what;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
        Bytes after;
        capture_snapshot(after);
        EXPECT_TRUE(after == good) << c.what << ": the machine changed";
    }
    std::string error;
    EXPECT_FALSE(load_snapshot(dir, error));
    EXPECT_EQ(error, dir + ": Is a directory");
    EXPECT_FALSE(load_snapshot(dir + "/missing.m6s", error));
    EXPECT_EQ(error, dir + "/missing.m6s: No such file or directory");
    ASSERT_EQ(mkfifo((dir + "/pipe.m6s").c_str(), 0644), 0);
    EXPECT_FALSE(load_snapshot(dir + "/pipe.m6s", error));
    EXPECT_EQ(error, dir + "/pipe.m6s: Not a regular file");
    Bytes after;
    capture_snapshot(after);
    EXPECT_TRUE(after == good);

    // The good file itself loads, over a machine that moved on.
    write_file(dir + "/good.m6s", Image(good.begin(), good.end()));
    run_frame();
    ASSERT_TRUE(load_snapshot(dir + "/good.m6s", error)) << error;
    capture_snapshot(after);
    EXPECT_TRUE(without_section(after, "thumb") == without_section(good, "thumb"));
}

TEST(Snapshot, RefusedAtStartWithOneLineAndStatusTwo)
{
    const std::string dir = temp_dir();
    write_file(dir + "/bad.m6s", std::string("MO6SNAP\n"));
    const RunResult r = run_mo6box({"--rom-dir", make_rom_dir(), "--headless", "--frames", "1", "--load-state",
                                    dir + "/bad.m6s"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "mo6box: " + dir + "/bad.m6s: truncated\n");
}

TEST(Snapshot, NamesTheRomImagesItWasMadeWithOtherContentsOf)
{
    busy_machine();
    const auto loaded = rom_image_crcs;
    rom_image_crcs = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    Bytes file, old_file;
    capture_snapshot(file);
    capture_with(snapshot_sections(), 1, old_file);
    std::string error;
    struct Case {
        const char* what;
        std::array<std::uint32_t, 6> crcs;  // the images loaded now
        const Bytes& snapshot;
        std::string other;
    };
    const Case cases[] = {
        {"the same images", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, file, ""},
        {"two others", {0x11, 0x22, 0x99, 0x44, 0x55, 0x98}, file, "b01.bin, mon_1.bin"},
        {"all others", {1, 2, 3, 4, 5, 6}, file, "b128.bin, extramon.bin, b01.bin, prefs.bin, mon_0.bin, mon_1.bin"},
        {"a file from before the record", {1, 2, 3, 4, 5, 6}, old_file, ""},
    };
    for (const Case& c : cases) {
        rom_image_crcs = c.crcs;
        ASSERT_TRUE(restore_snapshot(c.snapshot, error)) << c.what << ": " << error;
        EXPECT_EQ(snapshot_other_rom_images(), c.other) << c.what;
    }
    rom_image_crcs = loaded;
}

TEST(Snapshot, LoadedAtStartOverOtherRomImagesWarnsNamingThem)
{
    const std::string dir = temp_dir();
    const std::string state = dir + "/run.m6s";
    const RunResult saved = run_mo6box({"--rom-dir", make_rom_dir(), "--headless", "--frames", "2", "--save-state", state});
    ASSERT_EQ(saved.status, 0) << saved.err;
    Image other_b01(12288, 0xFF), other_prefs(12288, 0xFF);
    other_b01[100] = 0x12;
    other_prefs[0] = 0x00;
    const RunResult same = run_mo6box({"--rom-dir", make_rom_dir(), "--headless", "--frames", "2", "--load-state", state});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.err, "");
    const RunResult other =
        run_mo6box({"--rom-dir", make_rom_dir({{"b01.bin", other_b01}, {"prefs.bin", other_prefs}}), "--headless",
                    "--frames", "2", "--load-state", state});
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.err, "mo6box: warning: " + state + " was made with other ROM images: b01.bin, prefs.bin\n");

    // The quick load key says so in its message.
    write_file(dir + "/save.keys", std::string("1 tap F7\n"));
    write_file(dir + "/load.keys", std::string("1 tap F8\n"));
    const std::map<std::string, std::string> env = {{"XDG_STATE_HOME", dir}};
    const RunResult quick_saved =
        run_mo6box({"--rom-dir", make_rom_dir(), "--headless", "--frames", "3", "--keys", dir + "/save.keys"}, "", env);
    ASSERT_EQ(quick_saved.status, 0) << quick_saved.err;
    const RunResult quick_loaded = run_mo6box({"--rom-dir", make_rom_dir({{"mon_1.bin", Image(4096, 0x00)}}),
                                               "--headless", "--frames", "3", "--keys", dir + "/load.keys"},
                                              "", env);
    EXPECT_NE(quick_loaded.out.find("mo6box: state loaded from slot 1: " + dir + "/mo6box/mo6box.m6s (made with other ROM images: "
                                    "mon_1.bin)\n"),
              std::string::npos)
        << quick_loaded.out;
}

TEST(Rewind, StepsBackThroughTheFramesItKept)
{
    busy_machine();
    rewind_clear();
    // Frame n of the run: the snapshot taken after it is the machine then.
    std::vector<Bytes> at_kept;
    for (int n = 1; n <= 3 * rewind_interval; ++n) {
        poke(0x3000, {static_cast<std::uint8_t>(n)});
        run_frame();
        rewind_record();
        if (n % rewind_interval == 0) {
            at_kept.emplace_back();
            capture_snapshot(at_kept.back());
        }
    }
    ASSERT_EQ(rewind_depth(), 3);
    for (int k = 2; k >= 0; --k) {
        run_frame();
        ASSERT_TRUE(rewind_step());
        Bytes now;
        capture_snapshot(now);
        EXPECT_TRUE(now == at_kept[k]) << "step back to snapshot " << k;
        EXPECT_EQ(cell_at(0x3000), static_cast<cell>(rewind_interval * (k + 1)));
        // How far back, counted from where the rewinding began.
        const int tenths = (3 - k) * rewind_interval / 5;
        EXPECT_EQ(picture_message(),
                  "rewinding: " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s back");
    }
    EXPECT_FALSE(rewind_step());
    EXPECT_EQ(picture_message(), "oldest point reached");

    // A full ring keeps the last rewind_slots snapshots within its budget.
    for (int n = 0; n < (rewind_slots + 5) * rewind_interval; ++n) {
        run_frame();
        rewind_record();
    }
    EXPECT_EQ(rewind_depth(), rewind_slots);
    EXPECT_LE(rewind_memory(), std::size_t{64} << 20);
}

TEST(Rewind, ALoadOrAChangeOfMediumLeavesNothingToStepBackInto)
{
    const std::string dir = temp_dir();
    write_file(dir + "/a.k7", Image(100, 0x55));
    write_file(dir + "/b.m5", Image(8192, 0x12));
    struct Case {
        const char* what;
        std::function<bool()> act;  // true when it did what it was asked
        bool empties;
    };
    const Case cases[] = {
        {"a snapshot loaded", [&] { std::string e; return load_snapshot(dir + "/saved.m6s", e); }, true},
        {"a refused snapshot", [&] { std::string e; return !load_snapshot(dir + "/a.k7", e); }, false},
        {"a tape inserted", [&] { return insert_tape((dir + "/a.k7").c_str()); }, true},
        {"a cartridge loaded", [&] { return load_memo5_file((dir + "/b.m5").c_str()); }, true},
        {"a cartridge that cannot be read", [&] { return !load_memo5_file((dir + "/none.m5").c_str()); }, false},
        {"the tape taken out by a failed insert",
         [&] { return insert_tape((dir + "/a.k7").c_str()) && !insert_tape((dir + "/none.k7").c_str()); }, true},
        {"the tape rewound", [&] { rewind_tape(); return true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        busy_machine();
        close_tape();
        std::string error;
        ASSERT_TRUE(save_snapshot(dir + "/saved.m6s", error)) << error;
        rewind_clear();
        for (int n = 0; n < 2 * rewind_interval; ++n) {
            run_frame();
            rewind_record();
        }
        ASSERT_EQ(rewind_depth(), 2);
        ASSERT_TRUE(c.act());
        // A few frames, fewer than make a snapshot: the ring must not step
        // back past the load or the change into what came before.
        for (int n = 0; n < rewind_interval / 2; ++n) {
            run_frame();
            rewind_record();
        }
        EXPECT_EQ(rewind_step(), !c.empties);
    }
    close_tape();
}

// A later format version that adds a section still loads the files of the
// versions before it: the new section's subsystem is then set to its
// default, everything else is the file's. Checked over the program's own
// table and one section of the version after it.
namespace {

constexpr std::uint32_t next_version = snapshot_version + 1;

struct Dial {
    std::uint8_t position = 0;  // the subsystem's default
};
Dial dial, staged_dial;
void write_dial(SnapshotWriter& w) { w.u8(dial.position); }
void read_dial(SnapshotReader& r) { staged_dial.position = static_cast<std::uint8_t>(r.below(10, r.u8())); }
void apply_dial() { dial = staged_dial; }
void reset_dial() { dial = Dial{}; }

std::vector<SnapshotSection> table_of_next_version()
{
    SnapshotTable own = snapshot_sections();
    std::vector<SnapshotSection> table(own.begin(), own.end());
    table.push_back({"dial", next_version, write_dial, read_dial, apply_dial, reset_dial});
    return table;
}

}  // namespace

TEST(Snapshot, ALaterVersionLoadsOlderFilesWithTheAddedSectionAtItsDefault)
{
    const std::vector<SnapshotSection> table = table_of_next_version();
    busy_machine();
    dial.position = 7;
    Bytes old_file, new_file, machine_then;
    capture_with(table, snapshot_version, old_file);
    capture_with(table, next_version, new_file);
    capture_snapshot(machine_then);
    EXPECT_EQ(le32(old_file, 8), snapshot_version);
    EXPECT_EQ(le32(old_file, 20) + 1, le32(new_file, 20)) << "the old file holds every section but the new one";

    // The old file: the machine as it was saved, the dial at its default.
    for (int i = 0; i < 5; ++i)
        run_frame();
    dial.position = 3;
    std::string error;
    ASSERT_TRUE(restore_with(table, next_version, old_file, error)) << error;
    Bytes now;
    capture_snapshot(now);
    EXPECT_TRUE(now == machine_then);
    EXPECT_EQ(dial.position, 0);

    // A file of the new version brings the dial back.
    ASSERT_TRUE(restore_with(table, next_version, new_file, error)) << error;
    EXPECT_EQ(dial.position, 7);

    // A new-version file must hold the new section; this program refuses
    // a file of the next version whatever it holds.
    Bytes lacking = old_file;
    put32(lacking, 8, next_version);
    reseal(lacking);
    for (int i = 0; i < 5; ++i)
        run_frame();
    dial.position = 3;
    Bytes before;
    capture_snapshot(before);
    EXPECT_FALSE(restore_with(table, next_version, lacking, error));
    EXPECT_EQ(error, "missing section \"dial\"");
    EXPECT_FALSE(restore_with(snapshot_sections(), snapshot_version, new_file, error));
    EXPECT_EQ(error, "snapshot format version 4, this program reads up to 3");
    capture_snapshot(now);
    EXPECT_TRUE(now == before) << "a refused file changed the machine";
    EXPECT_EQ(dial.position, 3);
}

// A medium's name decided where F7 wrote, and a message showed it as it was:
// names with a '/', a control byte or no end are refused, and what a message
// quotes of a file shows its control bytes as \xNN.
TEST(Snapshot, TextFieldsArePrintableAndBounded)
{
    busy_machine();
    cartridge.loaded = true;
    const std::string placeholder(19, 'A');
    cartridge.name = placeholder;
    Bytes good;
    capture_snapshot(good);
    const std::size_t name_at =
        static_cast<std::size_t>(std::search(good.begin(), good.end(), placeholder.begin(), placeholder.end()) -
                                 good.begin());
    ASSERT_LT(name_at, good.size());
    const std::string dir = temp_dir();
    const std::string path = dir + "/crafted.m6s";
    for (const std::string& name : {std::string("../../../victim.txt"), std::string("line\rsplit\x1b[2J......", 19),
                                    std::string("victim.txt\0........", 19)}) {
        Bytes crafted = good;
        std::copy(name.begin(), name.end(), crafted.begin() + static_cast<long>(name_at));
        reseal(crafted);
        write_file(path, Image(crafted.begin(), crafted.end()));
        std::string error;
        EXPECT_FALSE(load_snapshot(path, error)) << name;
        EXPECT_EQ(error, path + ": section \"cart\" is damaged") << name;
    }

    // What F7 writes of a name made of any bytes loads back.
    cartridge.name = std::string("two\nlines/\x7F", 11);
    Bytes odd;
    capture_snapshot(odd);
    write_file(path, Image(odd.begin(), odd.end()));
    cartridge.name.clear();
    std::string error;
    ASSERT_TRUE(load_snapshot(path, error)) << error;
    EXPECT_EQ(cartridge.name, "two_lines__");

    Bytes unknown = good;
    std::memcpy(&unknown[section_at(unknown, "mouse")], "mou\rse\0\0", 8);
    reseal(unknown);
    write_file(path, Image(unknown.begin(), unknown.end()));
    EXPECT_FALSE(load_snapshot(path, error));
    EXPECT_EQ(error, path + ": unknown section \"mou\\x0Dse\"");
    const std::string odd_path = dir + "/a\rb.m6s";
    EXPECT_FALSE(load_snapshot(odd_path, error));
    EXPECT_EQ(error, dir + "/a\\x0Db.m6s: No such file or directory");
    cartridge = CartridgeState{};
}
