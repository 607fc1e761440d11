// Bad tape, cartridge and keyboard-remapping files through their loaders:
// each row is one fixture written here, and the row says what the machine
// holds afterwards. Nothing may crash or read past a buffer (the sanitizer
// build runs these too), and a file that cannot be used leaves the previous
// state, except where the machine's own rule says otherwise.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "cpu/cpu_state.h"
#include "devices/cassette.h"
#include "app/image_file.h"
#include "devices/keyboard.h"
#include "devices/memo5.h"
#include "memory/pages.h"
#include "support.h"
#include "app/image_file.h"
#include "app/key_tables.h"

namespace {

// A file of `size` bytes that takes no room on disk: every byte reads 0.
// Loaders must only read what they need of it.
void write_sparse(const std::string& path, off_t size, const std::string& head = "")
{
    write_file(path, head);
    ASSERT_EQ(truncate(path.c_str(), size), 0);
}

// A file maker: writes the fixture under dir and returns the path to load.
using Fixture = std::function<std::string(const std::string& dir)>;

Fixture bytes(const Image& content)
{
    return [content](const std::string& dir) {
        write_file(dir + "/f", content);
        return dir + "/f";
    };
}

Fixture sparse(off_t size)
{
    return [size](const std::string& dir) {
        write_sparse(dir + "/f", size);
        return dir + "/f";
    };
}

Fixture directory()
{
    return [](const std::string& dir) {
        mkdir((dir + "/f").c_str(), 0755);
        return dir + "/f";
    };
}

// Nothing ever writes to it: a reader that opens it blocks for ever.
Fixture fifo()
{
    return [](const std::string& dir) {
        EXPECT_EQ(mkfifo((dir + "/f").c_str(), 0644), 0);
        return dir + "/f";
    };
}

Fixture missing()
{
    return [](const std::string& dir) { return dir + "/nothing here"; };
}

constexpr off_t four_gigabytes = off_t{4} << 30;

// A directory of the row's own, removed with its files (the 4 GB ones too)
// when the row is done.
struct Scratch {
    std::string dir = temp_dir();
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// The next tape byte as the monitor routine receives it, bit by bit.
int next_tape_byte()
{
    int byte = 0;
    for (int i = 0; i < 8; ++i) {
        cpu_state.PC = 0xF3FE;
        cassette_read_bit();
        byte = byte << 1 | (cpu_state.A == 0xFF);
    }
    return byte;
}

}  // namespace

TEST(BadMedia, TapeImages)
{
    struct Case {
        const char* what;
        Fixture file;
        bool inserted;
        std::vector<int> served;  // the first tape bytes afterwards
    };
    // A tape that cannot be opened takes the old one out all the same: the
    // recorder is left empty and plays 1-bits, as with no tape at all.
    const Case cases[] = {
        {"empty", bytes({}), true, {0xFF, 0xFF}},
        {"one byte", bytes({0x5A}), true, {0x5A, 0xFF, 0xFF}},
        {"huge: refused, the tape is held whole", sparse(four_gigabytes), false, {0xFF, 0xFF}},
        {"a directory", directory(), false, {0xFF, 0xFF}},
        {"a FIFO", fifo(), false, {0xFF, 0xFF}},
        {"missing", missing(), false, {0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        fresh_machine();
        const Scratch scratch;
        const std::string& dir = scratch.dir;
        write_file(dir + "/old.k7", Image{0x0F, 0x0F});
        ASSERT_TRUE(insert_tape((dir + "/old.k7").c_str()));
        EXPECT_EQ(next_tape_byte(), 0x0F);
        EXPECT_EQ(insert_tape(c.file(dir).c_str()), c.inserted) << c.what;
        EXPECT_EQ(tape.inserted, c.inserted) << c.what;
        for (int expected : c.served)
            EXPECT_EQ(next_tape_byte(), expected) << c.what;
        rewind_tape();
        if (c.inserted) {
            EXPECT_EQ(next_tape_byte(), c.served[0]) << c.what << ", rewound";
        }
        close_tape();
    }
}

TEST(BadMedia, CartridgeImages)
{
    struct Case {
        const char* what;
        Fixture file;
        bool loaded;
        int first, last;  // cells 0 and 8191 afterwards
    };
    // The bank holds 0x77 in cells 0..8191 and 0x33 above before each load.
    const Case cases[] = {
        {"empty", bytes({}), true, 0xFF, 0xFF},
        {"one byte", bytes({0x12}), true, 0x12, 0xFF},
        {"one byte past 8 KB", bytes([] { Image i(8193, 0x44); i[8192] = 0xEE; return i; }()), true, 0x44, 0x44},
        {"huge", sparse(four_gigabytes), true, 0x00, 0x00},
        {"a directory", directory(), false, 0x77, 0x77},
        {"a FIFO", fifo(), false, 0x77, 0x77},
        {"missing", missing(), false, 0x77, 0x77},
        // A regular file whose reads fail went in as 8 KB of 0xFF.
        {"a file whose reads fail", [](const std::string&) { return std::string("/proc/self/mem"); }, false, 0x77,
         0x77},
    };
    for (const Case& c : cases) {
        fresh_machine();
        for (std::uint32_t i = 0; i < bank_cells; ++i)
            memory.cartridge_bank[i] = i < memo5_size ? 0x77 : 0x33;
        const Scratch scratch;
        EXPECT_EQ(load_memo5_file(c.file(scratch.dir).c_str()), c.loaded) << c.what;
        EXPECT_EQ(memory.cartridge_bank[0], static_cast<cell>(c.first)) << c.what;
        EXPECT_EQ(memory.cartridge_bank[memo5_size - 1], static_cast<cell>(c.last)) << c.what;
        if (std::string(c.what) == "one byte") {
            EXPECT_EQ(memory.cartridge_bank[1], 0xFFu) << "a short file is completed with 0xFF";
        }
        for (std::uint32_t i = memo5_size; i < bank_cells; ++i)
            ASSERT_EQ(memory.cartridge_bank[i], 0x33u) << c.what << ": cell " << i << " is never loaded";
    }
}

TEST(BadMedia, RemapFiles)
{
    load_key_tables("/nonexistent/remap.key");
    const auto default_keys = keyboard.key_table;
    const auto default_joysticks = keyboard.joystick_keys;

    Image binary;
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<std::uint8_t>(i * 167 + 13));
    Image no_entry = binary;
    for (auto& b : no_entry)
        if (b == 'K' || b == '1' || b == '2')
            b = '#';

    struct Case {
        const char* what;
        Fixture file;
        int index = -1, code = 0;  // the one keyboard.key_table entry changed, if any
    };
    const Case cases[] = {
        {"binary garbage without an entry", bytes(no_entry)},
        {"binary garbage around an entry",
         bytes([&] { Image i = no_entry; const std::string e = "K 22 58 "; i.insert(i.begin() + 100, e.begin(), e.end()); return i; }()),
         0x22, 0x58},
        {"huge, entry first",
         [](const std::string& dir) {
             write_sparse(dir + "/f", four_gigabytes, "K 22 58\n");
             return dir + "/f";
         },
         0x22, 0x58},
        {"index out of range", bytes({'K', ' ', '1', '0', '0', ' ', '1', '2'})},
        {"index far out of range",
         [](const std::string& dir) {
             write_file(dir + "/f", "K " + std::string(40, 'F') + " 12\n1 99999999999 39\n");
             return dir + "/f";
         }},
        {"code out of range keeps its low byte",
         [](const std::string& dir) {
             write_file(dir + "/f", std::string("K 22 ") + std::string(30, 'f') + "\n");
             return dir + "/f";
         },
         0x22, 0xFF},
        {"no newline at the end", bytes({'K', ' ', '2', '2', ' ', '5', '8'}), 0x22, 0x58},
        {"cut inside an entry", bytes({'K', ' ', '2', '2'})},
        {"a directory", directory()},
        {"a FIFO, which would block the read", fifo()},
        {"a device that never ends", [](const std::string&) { return std::string("/dev/zero"); }},
    };
    for (const Case& c : cases) {
        const Scratch scratch;
        load_key_tables(c.file(scratch.dir).c_str());
        auto keys = default_keys;
        if (c.index >= 0)
            keys[c.index] = static_cast<std::uint8_t>(c.code);
        EXPECT_EQ(keyboard.key_table, keys) << c.what;
        EXPECT_EQ(keyboard.joystick_keys, default_joysticks) << c.what;
    }
}

TEST(BadMedia, RemapFileReadsOnlyItsFirstMegabyte)
{
    // Entries past the first megabyte are not seen: no remapping needs that
    // much text, and a file of gigabytes must not be read into memory.
    const std::string path = temp_dir() + "/remap.key";
    std::string text = "K 22 58\n" + std::string((1 << 20) + 10, ' ') + "K 24 57\n";
    write_file(path, text);
    load_key_tables(path.c_str());
    EXPECT_EQ(keyboard.key_table[0x22], 0x58);
    EXPECT_EQ(keyboard.key_table[0x24], 0x26);  // L, its default
}

// A file over the size limit was read up to the limit before it was refused:
// 64 MB of memory and time for a snapshot. Here the reader has 16 MB of
// room left, and a sparse file of a gigabyte must be refused within it.
TEST(BadMedia, AFileOverTheLimitIsRefusedBeforeItIsRead)
{
    const Scratch scratch;
    const std::string path = sparse(off_t{1} << 30)(scratch.dir);
    const pid_t pid = fork();
    if (pid == 0) {
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (16u << 20);
        const rlimit cap{room, room};
        setrlimit(RLIMIT_AS, &cap);
        std::vector<std::uint8_t> bytes;
        const bool read = read_image(path.c_str(), 64u << 20, bytes);
        _exit(!read && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
