// What the flags ask to be written at exit: a file that cannot be written is
// reported and the run does not end with the status of success.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <utility>

#include "app/session.h"

#include "support.h"

TEST(ExitOutputs, UnwritableOutputsFailTheRun)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x7E, 0xF0, 0x00})}});
    const std::string nowhere = "/nonexistent/dir/out";
    const char* flags[] = {"--screenshot", "--dump-ram"};
    for (const char* flag : flags) {
        const RunResult r = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "2", flag, nowhere});
        EXPECT_EQ(r.status, 1) << flag;
        EXPECT_NE(r.err.find("mo6box: cannot write " + nowhere), std::string::npos) << flag << ": " << r.err;
    }
    const std::string out = temp_dir();
    const RunResult ok = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "2", "--screenshot",
                                     out + "/s.png", "--dump-ram", out + "/ram.bin"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(read_file(out + "/ram.bin").size(), 131072u);
    EXPECT_EQ(read_file(out + "/s.png").substr(1, 3), "PNG");
}

template <int N>
void numbered_step()
{
    std::fprintf(stderr, "step %d\n", N);
}

template <int... N>
void add_numbered_steps(std::integer_sequence<int, N...>)
{
    (add_exit_step(numbered_step<N>), ...);
}

// The steps subsystems add at start-up all run at exit, in their order,
// however many there are. (Steps other tests of this process added run
// first, and may have set the status: only the order is looked at.)
TEST(ExitOutputs, EveryExitStepRunsInTheOrderItWasAdded)
{
    std::string order;
    for (int i = 0; i < 40; ++i)
        order += "step " + std::to_string(i) + "\n";
    fresh_machine();
    EXPECT_EXIT(
        {
            add_numbered_steps(std::make_integer_sequence<int, 40>{});
            end_program(0);
        },
        [](int status) { return WIFEXITED(status); }, order);
}

TEST(ExitOutputs, SoundFileOnAFullDiskFailsTheRun)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x7E, 0xF0, 0x00})}});
    const RunResult r = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "100", "--wav", "/dev/full"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("mo6box: cannot write /dev/full"), std::string::npos) << r.err;
}

namespace {

Image looping_monitor() { return monitor_with_program(0xF000, {0x7E, 0xF0, 0x00}); }

std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Waits (up to ten seconds) until path holds more than size bytes: the run
// is then past its start and into its frames.
bool wait_for_growth(const std::string& path, std::size_t size)
{
    for (int i = 0; i < 1000; ++i) {
        if (read_file(path).size() > size)
            return true;
        usleep(10000);
    }
    return false;
}

}  // namespace

TEST(ExitOutputs, StopSignalsEndTheRunWithEveryOutputWritten)
{
    const std::string roms = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    struct Case {
        int number;
        std::vector<std::string> flags;
    };
    const Case cases[] = {
        {SIGINT, {}},
        {SIGTERM, {"--realtime"}},  // waiting for the next tick most of the time
        {SIGHUP, {}},
    };
    for (const Case& c : cases) {
        const std::string out = temp_dir();
        std::vector<std::string> args = {"--rom-dir", roms, "--headless", "--wav", out + "/s.wav", "--screenshot",
                                         out + "/s.png", "--dump-ram", out + "/ram.bin"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const RunResult r = run_mo6box_while(args, [&](int pid) {
            EXPECT_TRUE(wait_for_growth(out + "/s.wav", 44)) << strsignal(c.number);
            kill(pid, c.number);
        });
        EXPECT_FALSE(r.signalled) << strsignal(c.number);
        EXPECT_EQ(r.status, 128 + c.number) << strsignal(c.number);
        EXPECT_EQ(r.err, "") << strsignal(c.number);
        const std::string wav = read_file(out + "/s.wav");
        ASSERT_GT(wav.size(), 44u) << strsignal(c.number);
        EXPECT_EQ(le32(wav, 4), wav.size() - 8) << strsignal(c.number);
        EXPECT_EQ(le32(wav, 40), wav.size() - 44) << strsignal(c.number);
        EXPECT_EQ(read_file(out + "/ram.bin").size(), 131072u) << strsignal(c.number);
        EXPECT_EQ(read_file(out + "/s.png").substr(1, 3), "PNG") << strsignal(c.number);
    }
}

TEST(ExitOutputs, StopSignalWhileTheSoundFileWaitsForAReader)
{
    // A FIFO with no reader holds the sound file's open; the signal ends the
    // run from there like any other, with the picture and RAM dump written.
    const std::string roms = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    const std::string out = temp_dir();
    ASSERT_EQ(mkfifo((out + "/player").c_str(), 0600), 0);
    const RunResult r = run_mo6box_while(
        {"--rom-dir", roms, "--headless", "--wav", out + "/player", "--dump-ram", out + "/ram.bin", "--screenshot",
         out + "/s.png"},
        [&](int pid) {
            // The kernel names the wait of an open for a FIFO's partner.
            const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
            for (int i = 0; i < 1000 && read_file(wchan) != "wait_for_partner"; ++i)
                usleep(10000);
            kill(pid, SIGINT);
        });
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.status, 128 + SIGINT);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(out + "/ram.bin").size(), 131072u);
    EXPECT_EQ(read_file(out + "/s.png").substr(1, 3), "PNG");
}

TEST(ExitOutputs, OutputsOnAFullDiskAreReportedOnceWithTheReason)
{
    // Two frames: the sound file's few samples would sit in a buffer until
    // the end and fail only at the close.
    const std::string roms = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    for (const char* flag : {"--wav", "--screenshot", "--dump-ram"}) {
        const RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "2", flag, "/dev/full"});
        EXPECT_EQ(r.status, 1) << flag;
        EXPECT_EQ(r.err, "mo6box: cannot write /dev/full: No space left on device\n") << flag;
    }
}

TEST(ExitOutputs, UnwritableOutputsAreRefusedBeforeTheFirstFrame)
{
    // --bench prints its figures at the end of the frames: none ran.
    const std::string roms = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    const std::string dir = temp_dir();
    struct Case {
        const char* flag;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"--screenshot", "/nonexistent/s.png", "No such file or directory"},
        {"--screenshot", dir, "Is a directory"},
        {"--dump-ram", "/nonexistent/ram", "No such file or directory"},
        {"--wav", dir, "Is a directory"},
        {"--save-state", "/nonexistent/s.m6s", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const RunResult r = run_mo6box({"--rom-dir", roms, "--bench", "--frames", "50", c.flag, c.path});
        EXPECT_EQ(r.status, 1) << c.flag << " " << c.path;
        EXPECT_EQ(r.err, "mo6box: cannot write " + c.path + ": " + c.reason + "\n") << c.flag << " " << c.path;
        EXPECT_EQ(r.out.find("frames in"), std::string::npos) << c.flag << " " << c.path << ": frames ran";
    }
    // The path is tried without leaving a file behind, and a run that can
    // write it does.
    const RunResult ok = run_mo6box_while(
        {"--rom-dir", roms, "--headless", "--wav", dir + "/s.wav", "--screenshot", dir + "/new.png"}, [&](int pid) {
            EXPECT_TRUE(wait_for_growth(dir + "/s.wav", 44));
            EXPECT_FALSE(std::filesystem::exists(dir + "/new.png"));
            kill(pid, SIGTERM);
        });
    EXPECT_EQ(ok.status, 128 + SIGTERM) << ok.err;
    EXPECT_TRUE(std::filesystem::exists(dir + "/new.png"));
}

TEST(ExitOutputs, SoundIntoAPipeWhoseReaderLeavesIsReported)
{
    const std::string roms = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    const std::string fifo = temp_dir() + "/player";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The player hears a little, then goes away; the run would go on for
    // 100000 frames. It is a process of its own: a thread blocked in the
    // FIFO's open while the run is forked could hold a lock the child needs.
    const pid_t player = fork();
    if (player == 0) {
        std::FILE* in = std::fopen(fifo.c_str(), "rb");
        char some[1000];
        _exit(in && std::fread(some, 1, sizeof some, in) == sizeof some ? 0 : 1);
    }
    const RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "100000", "--wav", fifo});
    int heard = 0;
    waitpid(player, &heard, 0);
    EXPECT_TRUE(WIFEXITED(heard) && WEXITSTATUS(heard) == 0) << "the player heard less than it wanted";
    EXPECT_FALSE(r.signalled) << "ended by " << strsignal(r.status - 128);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mo6box: cannot write " + fifo + ": Broken pipe\n");
}

namespace {

// The program with its files capped at `blocks` of the shell's ulimit (512
// or 1024 bytes each), SIGXFSZ ignored: writes past the cap fail with EFBIG
// as on a disk that fills up part-way.
RunResult run_with_file_size_limit(int blocks, const std::vector<std::string>& args, const std::string& cwd)
{
    std::vector<std::string> shell = {"-c", "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; exec \"$@\"",
                                      "sh", MO6_BINARY_DIR "/mo6box"};
    shell.insert(shell.end(), args.begin(), args.end());
    return run_program("/bin/sh", shell, cwd);
}

}  // namespace

// The outputs replaced at exit were rewritten in place: a disk full part-way
// left a cut file (a 0-byte or 64 KB piece) where the user's had been.
TEST(ExitOutputs, AnOutputThatFailsPartWayLeavesTheOldFile)
{
    const std::string roms = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    for (const char* flag : {"--save-state", "--dump-ram", "--screenshot"}) {
        const std::string dir = temp_dir();
        write_file(dir + "/old", std::string("the user's file"));
        const RunResult r =
            run_with_file_size_limit(1, {"--rom-dir", roms, "--headless", "--frames", "2", flag, dir + "/old"}, dir);
        EXPECT_EQ(r.status, 1) << flag << ": " << r.err;
        EXPECT_EQ(r.err, "mo6box: cannot write " + dir + "/old: File too large\n") << flag;
        EXPECT_EQ(read_file(dir + "/old"), "the user's file") << flag;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename(), "old") << flag;
    }
}

TEST(ExitOutputs, OutputsToStandardOutputAndThroughLinks)
{
    const std::string roms = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    const RunResult r = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "2", "--dump-ram", "/dev/stdout"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size() - r.out.rfind("Bank[1]\n") - 8, 131072u);

    const std::string dir = temp_dir();
    std::filesystem::create_directory(dir + "/kept");
    write_file(dir + "/kept/ram.bin", std::string("old"));
    chmod((dir + "/kept/ram.bin").c_str(), 0600);
    std::filesystem::create_symlink("kept/ram.bin", dir + "/ram.bin");
    const RunResult linked = run_mo6box({"--rom-dir", roms, "--headless", "--frames", "2", "--dump-ram", dir + "/ram.bin"});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/ram.bin"));
    EXPECT_EQ(read_file(dir + "/kept/ram.bin").size(), 131072u);
    struct stat st {};
    stat((dir + "/kept/ram.bin").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A sound file cut by a full disk: its header counts the samples it holds,
// where it counted those of the last update, up to 50 blocks earlier or later.
TEST(ExitOutputs, ASoundFileCutByAFullDiskHasAHeaderThatMatchesItsSamples)
{
    const std::string roms = make_rom_dir({{"mon_0.bin", looping_monitor()}});
    for (const int blocks : {1, 7, 20}) {
        const std::string dir = temp_dir();
        const RunResult r = run_with_file_size_limit(
            blocks, {"--rom-dir", roms, "--headless", "--frames", "200", "--wav", dir + "/s.wav"}, dir);
        EXPECT_EQ(r.status, 1) << r.err;
        const std::string wav = read_file(dir + "/s.wav");
        ASSERT_GT(wav.size(), 44u) << blocks;
        EXPECT_EQ(le32(wav, 40), wav.size() - 44) << blocks;
        EXPECT_EQ(le32(wav, 4), wav.size() - 8) << blocks;
    }
}
