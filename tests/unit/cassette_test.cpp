// The tape recorder: the bits the monitor's reading routine receives through
// the trap at 0xF3FD, and what inserting, rewinding and the dialog do to them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "frame/frame.h"
#include "cpu/cpu_state.h"
#include "devices/cassette.h"
#include "dialog_script.h"
#include "memory/pages.h"
#include "support.h"
#include "app/image_file.h"
#include "ui/media_dialogs.h"

namespace {

constexpr std::uint32_t trap_pc = 0xF3FE; // PC after the trap opcode at 0xF3FD

std::uint8_t assembled()
{
    return static_cast<std::uint8_t>(cell_at(0x2045));
}

// One call of the service as the monitor makes it; returns A.
std::uint32_t read_bit()
{
    cpu_state.PC = trap_pc;
    cassette_read_bit();
    return cpu_state.A;
}

// The eight values of A for the next tape byte, as the byte they spell.
int read_byte_bits()
{
    int byte = 0;
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t a = read_bit();
        EXPECT_TRUE(a == 0xFF || a == 0x00) << a;
        byte = byte << 1 | (a == 0xFF);
    }
    return byte;
}

class Cassette : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fresh_machine();
        close_tape();
        tape = TapeState{};
        tape_path[0] = '\0';
        dir = temp_dir();
    }
    void TearDown() override { close_tape(); }

    std::string fixture(const std::string& name, const Image& bytes)
    {
        const std::string path = dir + "/" + name;
        write_file(path, bytes);
        return path;
    }

    std::string dir;
};

} // namespace

TEST_F(Cassette, FreshTapeServesItsFirstByteMostSignificantBitFirst)
{
    ASSERT_TRUE(insert_tape(fixture("a5.k7", {0xA5, 0x3C}).c_str()));
    cell_at(0x2045) = 0x5A; // whatever the routine left there
    const std::uint32_t cycles = frame_cycles;
    const std::uint32_t cc = (pack_cc(), cpu_state.CC);
    const std::uint32_t expected_a[] = {0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF};
    for (std::uint32_t a : expected_a)
        EXPECT_EQ(read_bit(), a);
    EXPECT_EQ(assembled(), 0xA5);
    EXPECT_EQ(read_byte_bits(), 0x3C);
    EXPECT_EQ(assembled(), 0x3C);
    EXPECT_EQ(frame_cycles, cycles) << "the service adds no cycles of its own";
    pack_cc();
    EXPECT_EQ(cpu_state.CC, cc);
    EXPECT_EQ(cpu_state.PC, trap_pc);
}

TEST_F(Cassette, ShiftsEachBitIntoTheAssembledByte)
{
    struct Case {
        std::uint8_t before, tape_byte, after;
    };
    const Case cases[] = {
        {0x01, 0x80, 0x03}, // a 1-bit
        {0x01, 0x00, 0x02}, // a 0-bit
        {0x80, 0x80, 0x01}, // the top bit falls off
        {0xFF, 0x00, 0xFE},
    };
    for (const Case& c : cases) {
        insert_tape(fixture("one.k7", {c.tape_byte}).c_str());
        cell_at(0x2045) = c.before;
        read_bit();
        EXPECT_EQ(assembled(), c.after) << std::hex << int(c.before) << " " << int(c.tape_byte);
    }
}

TEST_F(Cassette, TrapAnywhereElseDoesNothing)
{
    insert_tape(fixture("a5.k7", {0xA5}).c_str());
    cell_at(0x2045) = 0x42;
    for (std::uint32_t pc : {0x0000u, 0xF3FDu, 0xF3FFu, 0x73FEu, 0x1234u}) {
        cpu_state.PC = pc;
        cpu_state.A = 0x77;
        cassette_read_bit();
        EXPECT_EQ(cpu_state.A, 0x77u) << std::hex << pc;
        EXPECT_EQ(cpu_state.PC, pc);
    }
    EXPECT_EQ(assembled(), 0x42);
    EXPECT_EQ(read_byte_bits(), 0xA5) << "the tape did not move";
}

TEST_F(Cassette, ExhaustedOrMissingTapeServesOneBitsForEver)
{
    insert_tape(fixture("short.k7", {0x00}).c_str());
    EXPECT_EQ(read_byte_bits(), 0x00);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(read_byte_bits(), 0xFF);
    EXPECT_EQ(assembled(), 0xFF);

    close_tape();
    cell_at(0x2045) = 0x00;
    EXPECT_EQ(read_byte_bits(), 0xFF);
    EXPECT_EQ(assembled(), 0xFF);
}

TEST_F(Cassette, InsertAndRewindRestartAtTheFirstBit)
{
    const std::string first = fixture("first.k7", {0xA5, 0x0F});
    const std::string second = fixture("second.k7", {0x81});
    insert_tape(first.c_str());
    read_bit();
    read_bit();
    read_bit(); // three bits into 0xA5
    rewind_tape();
    EXPECT_EQ(read_byte_bits(), 0xA5);
    EXPECT_EQ(read_byte_bits(), 0x0F);

    insert_tape(first.c_str());
    read_bit();
    ASSERT_TRUE(insert_tape(second.c_str()));
    EXPECT_EQ(read_byte_bits(), 0x81) << "no bits of the old tape's byte are served";

    close_tape();
    rewind_tape(); // no tape: no effect
    EXPECT_FALSE(tape.inserted);
    EXPECT_EQ(read_byte_bits(), 0xFF);
}

TEST_F(Cassette, UnopenableInsertLeavesNoTape)
{
    mkdir((dir + "/folder.k7").c_str(), 0755);
    for (const std::string& bad : {dir + "/missing.k7", dir + "/folder.k7"}) {
        insert_tape(fixture("good.k7", {0x00, 0x00}).c_str());
        read_bit();
        EXPECT_FALSE(insert_tape(bad.c_str())) << bad;
        EXPECT_FALSE(tape.inserted) << "the previous tape is closed all the same";
        EXPECT_EQ(read_byte_bits(), 0xFF) << bad;
    }
}

TEST_F(Cassette, DialogChoicesActOnTheTape)
{
    const std::string tape_file = fixture("game.k7", {0xA5, 0x5A});
    const std::string other = fixture("other.k7", {0x01});
    InDirectory here(dir);
    {
        // No ./k7 here: the chooser starts in the current directory; the
        // chosen tape is inserted.
        DialogScript s;
        s.dialogs = {{DialogId::Cassette, cassette_play}};
        s.choices = {{true, tape_file}};
        ScriptedDialogs guard(s);
        frame_state.redraw_pending = false;
        cassette_dialog();
        ASSERT_EQ(s.openings.size(), 1u);
        EXPECT_EQ(s.openings[0].title, "Choisissez votre K7");
        EXPECT_EQ(s.openings[0].start, ".");
        EXPECT_EQ(s.openings[0].ext, "K7");
        EXPECT_TRUE(frame_state.redraw_pending);
    }
    EXPECT_EQ(read_byte_bits(), 0xA5);
    {
        // Cancel keeps the tape and its position; recording, RETOUR and
        // Escape change nothing; the chooser restarts from the last choice.
        DialogScript s;
        s.dialogs = {{DialogId::Cassette, cassette_play},
                     {DialogId::Cassette, cassette_record},
                     {DialogId::Cassette, cassette_back},
                     {DialogId::Cassette, -1}};
        s.choices = {{false, other}};
        ScriptedDialogs guard(s);
        for (int i = 0; i < 4; ++i)
            cassette_dialog();
        EXPECT_EQ(s.openings.at(0).start, tape_file);
    }
    EXPECT_EQ(read_byte_bits(), 0x5A);
    {
        DialogScript s;
        s.dialogs = {{DialogId::Cassette, cassette_rewind}};
        ScriptedDialogs guard(s);
        cassette_dialog();
    }
    EXPECT_EQ(read_byte_bits(), 0xA5);
}

TEST_F(Cassette, ChooserStartsInK7WhenThatDirectoryExists)
{
    mkdir((dir + "/k7").c_str(), 0755);
    InDirectory here(dir);
    DialogScript s;
    s.dialogs = {{DialogId::Cassette, cassette_play}};
    s.choices = {{false, ""}};
    ScriptedDialogs guard(s);
    cassette_dialog();
    ASSERT_EQ(s.openings.size(), 1u);
    EXPECT_EQ(s.openings[0].start, "./k7/");
}

TEST_F(Cassette, ChooserStartIsFixedWhenTheDialogFirstOpens)
{
    InDirectory here(dir);
    DialogScript s;
    // ./k7 appears while the first dialog is open: the start stays the
    // current directory, as found when the dialog first opened.
    s.dialogs = {{DialogId::Cassette, cassette_rewind, [&] { mkdir((dir + "/k7").c_str(), 0755); }},
                 {DialogId::Cassette, cassette_play}};
    s.choices = {{false, ""}};
    ScriptedDialogs guard(s);
    cassette_dialog();
    cassette_dialog();
    ASSERT_EQ(s.openings.size(), 1u);
    EXPECT_EQ(s.openings[0].start, ".");
}

TEST(TapeFlag, InsertsAtStartOrRefusesWithStatusTwo)
{
    const std::string roms = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x7E, 0xF0, 0x00})}});
    const std::string dir = temp_dir();
    write_file(dir + "/t.k7", Image{0xA5});
    mkdir((dir + "/folder").c_str(), 0755);

    RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "1", "--tape", dir + "/t.k7"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    struct Case {
        std::string path, error;
    };
    const Case cases[] = {
        {dir + "/none.k7", "mo6box: cannot open tape " + dir + "/none.k7: No such file or directory\n"},
        {dir + "/folder", "mo6box: cannot open tape " + dir + "/folder: Is a directory\n"},
    };
    for (const Case& c : cases) {
        r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "1", "--tape", c.path});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.error);
    }
}

TEST(TapeFlag, TheMonitorRoutineReadsTheInsertedTape)
{
    // At 0xF000: LDB #8; JSR 0xF3FD (the patched routine: trap, RTS); DECB;
    // BNE back to the JSR; then loop on itself. 0x2045 is cell 0x45 of RAM
    // bank 1, byte 16384 + 0x45 of the dump.
    const Image program = {0xC6, 0x08, 0xBD, 0xF3, 0xFD, 0x5A, 0x26, 0xFA, 0x20, 0xFE};
    const std::string roms = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, program)}});
    const std::string dir = temp_dir();
    write_file(dir + "/t.k7", Image{0xA5, 0x00});
    const RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "1", "--tape", dir + "/t.k7",
                                    "--dump-ram", dir + "/ram"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ram = read_file(dir + "/ram");
    ASSERT_EQ(ram.size(), 131072u);
    EXPECT_EQ(static_cast<std::uint8_t>(ram[16384 + 0x45]), 0xA5);
}
