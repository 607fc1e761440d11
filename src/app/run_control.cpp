#include "app/run_control.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/fast_tape.h"
#include "app/files.h"
#include "frame/frame.h"
#include "app/options.h"
#include "cpu/cpu_state.h"
#include "devices/cassette.h"
#include "devices/sound.h"
#include "memory/pages.h"
#include "app/host.h"
#include "video/screen.h"
#include "app/sound_voice.h"
#include "app/frame_loop.h"
#include "app/picture_files.h"

bool paused = false;

void toggle_pause()
{
    paused = !paused;
    // The voice loops over its buffer: a silent buffer is a silent pause.
    if (paused)
        silence_sound();
    // The picture says "paused" for as long as it lasts (picture_message).
    show_message("");
}

void toggle_warp()
{
    frame_pacing = !frame_pacing;
    show_message(frame_pacing ? "the machine's own speed" : "as fast as possible");
}

void soft_reset()
{
    const cell* monitor = memory.page_table[15];
    cpu_state.PC = (monitor[0xFFE] & 0xFF) << 8 | (monitor[0xFFF] & 0xFF);
    show_message("reset");
}

void hard_reset()
{
    machine_reset();
    show_message("hard reset");
}

static void reopen_window(int scale, bool fullscreen)
{
    if (!host.set_window(scale, fullscreen)) {
        show_message(fullscreen ? "no full screen here" : "scale " + std::to_string(scale) + " does not fit the screen");
        return;
    }
    options.scale = scale;
    options.fullscreen = fullscreen;
    // The window shows its new size itself; whatever a refusal said before
    // no longer holds.
    show_message("");
}

void toggle_fullscreen() { reopen_window(options.scale, !options.fullscreen); }

constexpr int max_scale = 8;

void scale_up()
{
    if (options.fullscreen)
        return;
    if (options.scale >= max_scale)
        show_message("scale " + std::to_string(max_scale) + " is the largest");
    else
        reopen_window(options.scale + 1, false);
}

void scale_down()
{
    if (options.fullscreen || options.scale <= 1)
        return;
    reopen_window(options.scale - 1, false);
}

static std::string env_dir(const char* name)
{
    const char* v = std::getenv(name);
    // Relative values are to be ignored, as the XDG directories say.
    return v && v[0] == '/' ? v : "";
}

std::string screenshot_directory()
{
    const std::string home = env_dir("HOME");
    std::string pictures = env_dir("XDG_PICTURES_DIR");
    if (pictures.empty() && !home.empty())
        pictures = home + "/Pictures";
    std::error_code ec;
    if (!pictures.empty() && std::filesystem::is_directory(pictures, ec))
        return pictures + "/mo6box";
    std::string data = env_dir("XDG_DATA_HOME");
    if (data.empty() && !home.empty())
        data = home + "/.local/share";
    return data.empty() ? "" : data + "/mo6box/screenshots";
}

std::string next_screenshot_path(const std::string& directory)
{
    long highest = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < 15 || name.compare(0, 7, "mo6box-") || name.compare(name.size() - 4, 4, ".png"))
            continue;
        const std::string digits = name.substr(7, name.size() - 11);
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        highest = std::max(highest, std::stol(digits));
    }
    char file[32];
    std::snprintf(file, sizeof file, "mo6box-%04ld.png", highest + 1);
    return directory + "/" + file;
}

void take_screenshot()
{
    const std::string dir = screenshot_directory();
    std::error_code ec;
    if (dir.empty() || (std::filesystem::create_directories(dir, ec), ec && !std::filesystem::is_directory(dir))) {
        std::fprintf(stderr, "mo6box: no directory for screenshots%s%s\n", dir.empty() ? "" : ": ", dir.c_str());
        show_message("screenshot failed: no directory");
        return;
    }
    const std::string path = next_screenshot_path(dir);
    if (!write_picture_png(path.c_str())) {
        std::fprintf(stderr, "mo6box: cannot write %s\n", file_error(path, errno).c_str());
        show_message("screenshot failed: cannot write " + path);
        return;
    }
    show_message("screenshot " + path);
}

// The message's last tick.
constexpr std::uint32_t message_ticks = 3 * 50;
static std::string message;
static std::uint32_t message_until = 0;
static std::string title;

// While a tape is read, the picture shows how far: the position as last
// seen moving, and the tick until which it counts as playing.
constexpr std::uint32_t tape_quiet_ticks = 50;
static std::size_t tape_seen_at = 0;
static std::uint32_t tape_playing_until = 0;
static std::string tape_line;

void show_message(const std::string& text)
{
    message = text;
    message_until = tick_count.load(std::memory_order_relaxed) + message_ticks;
    update_title();
}

const std::string& picture_message()
{
    static const std::string paused_text = "paused";
    const std::uint32_t now = tick_count.load(std::memory_order_relaxed);
    if (!message.empty() && static_cast<std::int32_t>(now - message_until) < 0)
        return message;
    if (paused)
        return paused_text;
    if (!tape_line.empty() && static_cast<std::int32_t>(now - tape_playing_until) < 0)
        return tape_line;
    static const std::string none;
    return none;
}

void update_title()
{
    if (!message.empty() &&
        static_cast<std::int32_t>(tick_count.load(std::memory_order_relaxed) - message_until) >= 0)
        message.clear();
    std::string t = "mo6box";
    std::string state;
    if (paused)
        state = "paused";
    if (!frame_pacing && !host.headless)
        state += state.empty() ? "as fast as possible" : ", as fast as possible";
    if (fast_tape.active)
        state += state.empty() ? "fast loading" : ", fast loading";
    if (!state.empty())
        t += " - " + state;
    if (!message.empty())
        t += " - " + message;
    if (t == title)
        return;
    title = t;
    host.set_title(title.c_str());
}

void title_end_frame()
{
    // A tape taken out has no position to show.
    if (!tape.inserted) {
        tape_line.clear();
        tape_seen_at = 0;
    }
    if (tape.inserted && tape.position != tape_seen_at) {
        tape_seen_at = tape.position;
        tape_playing_until = tick_count.load(std::memory_order_relaxed) + tape_quiet_ticks;
        tape_line = (fast_tape.active ? "fast loading: tape " : "tape ") + std::to_string(tape.position) + " / " +
                    std::to_string(tape.image.size()) + " bytes";
    }
    if (!message.empty() &&
        static_cast<std::int32_t>(tick_count.load(std::memory_order_relaxed) - message_until) >= 0)
        update_title();
}

const std::string& window_title() { return title; }
