#include "support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "frame/frame.h"
#include "app/hotkeys.h"
#include "app/run_control.h"
#include "app/startup.h"
#include "devices/gamepad.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "cpu/cpu_state.h"
#include "devices/io_registers.h"
#include "memory/pages.h"
#include "app/console.h"
#include "app/host.h"
#include "app/key_script.h"
#include "ui/menus.h"
#include "app/key_tables.h"
#include "app/sound_output.h"
#include "video/render.h"

const std::array<std::uint8_t, 320 * 200>& vga_picture()
{
    finish_picture();
    return vga_surface;
}

void fresh_machine()
{
    use_null_host();
    allocate_banks(false);
    build_tables();
    cpu_state = CpuState{};
    frame_cycles = 0;
    frame_state = FrameState{};
    tick_count = 0;
    paused = false;
    hotkeys_reset_defaults();
    gamepad_reset_defaults();
    for (int pad = 0; pad < host_gamepads; ++pad)
        null_gamepad_set(pad, GamepadState{});
    null_window = NullWindow{};
    // A message shown by an earlier test would outlast the tick count reset
    // above, and a held button would keep its joystick lines low.
    show_message("");
    mouse = MouseState{};
    null_mouse_attach(false);
    sound_output = SoundOutput{};
    install_menus();
}

bool fresh_keyboard_machine(const std::string& script, const std::string& name)
{
    fresh_machine();
    reset_io_registers();
    null_keys_release_all();
    reset_menu_keys();
    std::string error;
    const bool loaded = load_key_script_text(script, name, error);
    load_key_tables("/nonexistent/remap.key");
    keyboard.tables_ready = true;
    return loaded;
}

void poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes)
{
    for (std::uint8_t b : bytes)
        cell_at(address++ & 0xFFFF) = b;
}

std::string temp_dir()
{
    char pattern[] = "/tmp/mo6test.XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

void write_file(const std::string& path, const Image& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string make_rom_dir(const std::map<std::string, Image>& images, const std::vector<std::string>& missing)
{
    const std::string dir = temp_dir();
    const std::pair<const char*, std::size_t> files[] = {
        {"b128.bin", 16384}, {"extramon.bin", 16384}, {"b01.bin", 12288},
        {"prefs.bin", 12288}, {"mon_0.bin", 4096},    {"mon_1.bin", 4096},
    };
    for (auto [name, size] : files) {
        bool skip = false;
        for (const auto& m : missing)
            skip |= m == name;
        if (skip)
            continue;
        auto it = images.find(name);
        write_file(dir + "/" + name, it != images.end() ? it->second : Image(size, 0xFF));
    }
    return dir;
}

Image monitor_with_program(std::uint16_t entry, const Image& code)
{
    Image mon(4096, 0x12);  // NOP everywhere
    for (std::size_t i = 0; i < code.size(); ++i)
        mon[(entry - 0xF000 + i) & 0xFFF] = code[i];
    mon[0xFFE] = static_cast<std::uint8_t>(entry >> 8);
    mon[0xFFF] = static_cast<std::uint8_t>(entry);
    return mon;
}


RunResult run_mo6box(const std::vector<std::string>& args, const std::string& cwd,
                     const std::map<std::string, std::string>& env)
{
    return run_program(MO6_BINARY_DIR "/mo6box", args, cwd, env);
}

static RunResult run_program_while(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& cwd, const std::map<std::string, std::string>& env,
                                   const std::function<void(int pid)>& meanwhile);

RunResult run_program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                      const std::map<std::string, std::string>& env)
{
    return run_program_while(program, args, cwd, env, [](int) {});
}

RunResult run_mo6box_while(const std::vector<std::string>& args, const std::function<void(int pid)>& meanwhile,
                           const std::string& cwd)
{
    return run_program_while(MO6_BINARY_DIR "/mo6box", args, cwd, {}, meanwhile);
}

static RunResult run_program_while(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& cwd, const std::map<std::string, std::string>& env,
                                   const std::function<void(int pid)>& meanwhile)
{
    const std::string home = temp_dir();
    const std::string out_path = home + "/out", err_path = out_path + ".err";
    const pid_t pid = fork();
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(120);
        // Never the settings or ROM images of the user running the tests.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
        // The menus' language goes by the locale: the tests' texts are French
        // unless a test asks otherwise.
        setenv("LC_ALL", "C", 1);
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        std::freopen("/dev/null", "r", stdin);
        std::freopen(out_path.c_str(), "w", stdout);
        std::freopen(err_path.c_str(), "w", stderr);
        std::vector<char*> argv;
        std::string name = program;
        argv.push_back(name.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(121);
    }
    meanwhile(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.signalled = WIFSIGNALED(status);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    return r;
}

std::string console_text(int column, int row, int length)
{
    std::string s;
    for (int c = column; c < column + length && c <= console_columns; ++c)
        s += static_cast<char>(console_cell(c, row).ch);
    return s;
}

std::string console_line(int row)
{
    const std::string s = console_text(1, row, console_columns);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

void run_exit_in_fresh_process()
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}
