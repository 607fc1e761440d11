#pragma once
// Shared helpers of the unit tests: a fresh machine without files, fixture
// ROM directories written by the tests themselves, and runs of the real
// program as a child process.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Banks re-initialised, tables built, processor and frame state zeroed, the
// null host in place, no message on the picture, no mouse button held, the
// sound output at its start (full volume, not muted). Nothing is read from
// disk.
void fresh_machine();

// fresh_machine, then the keyboard as a run starts it: the I/O registers
// reset, no key down, the default key tables, and `script` as the --keys
// script (named `name` in its messages). False when the script is refused.
bool fresh_keyboard_machine(const std::string& script = "", const std::string& name = "none");

// The 320 x 200 surface with every recorded position decoded, as a present
// or a screenshot sees it.
const std::array<std::uint8_t, 320 * 200>& vga_picture();

// Writes bytes at an emulated address straight into the cells.
void poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes);

using Image = std::vector<std::uint8_t>;

// A new temporary directory.
std::string temp_dir();

// A directory holding the six ROM images: each full-size and filled with
// 0xFF unless `images` gives its bytes (an empty optional-like marker "-"
// omits the file: pass the name in `missing`).
std::string make_rom_dir(const std::map<std::string, Image>& images = {},
                         const std::vector<std::string>& missing = {});

// Monitor image whose reset vector (0xFFFE) points at `entry` and whose
// bytes from `entry` (an address in 0xF000..0xFFFF) are `code`.
Image monitor_with_program(std::uint16_t entry, const Image& code);

struct RunResult {
    int status;       // the exit status, or 128 + the signal that killed it
    bool signalled;   // killed by a signal rather than ended by exit
    std::string out, err;
};

// Runs build/mo6box with the given arguments, stdin from /dev/null, HOME and
// the XDG directories in a fresh temporary directory unless `env` sets them.
RunResult run_mo6box(const std::vector<std::string>& args, const std::string& cwd = "",
                     const std::map<std::string, std::string>& env = {});
// The same for a copy of the program elsewhere.
RunResult run_program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd = "",
                      const std::map<std::string, std::string>& env = {});
// build/mo6box, calling meanwhile with the child's pid once it is started,
// and waiting for the child after meanwhile returns.
RunResult run_mo6box_while(const std::vector<std::string>& args, const std::function<void(int pid)>& meanwhile,
                           const std::string& cwd = "");

std::string read_file(const std::string& path);

// The characters of the debugger's console: `length` cells from (column, row)
// (cut at column 80), and a whole row with its trailing blanks cut.
std::string console_text(int column, int row, int length);
std::string console_line(int row);
void write_file(const std::string& path, const Image& bytes);
void write_file(const std::string& path, const std::string& text);

// The death tests of the calling test start a new process of the test
// program, running only that test: what a run leaves for its exit (a failed
// output already reported, the exit steps added) is then that test's own,
// not whatever earlier tests of this process left.
void run_exit_in_fresh_process();
