// The soak run: the free firmware for an hour of machine time (or as many
// frames as asked) through the real frame loop on the null host, under a
// random key script that types shell commands, moves the joysticks, clicks,
// opens the menus and the debugger; the menus' hooks answer at random, so
// tapes and cartridges are changed (the demo media, and files that cannot be
// used), the machine is reset, and the speed and sound radios move. Memory
// must stay flat: the peak resident size is printed at frame 1000 and at the
// end, and a growth beyond a small margin fails the run.
//
//   mo6soak ROM_DIR MEDIA_DIR FRAMES SEED
//
// Runs in the current directory: the debugger's memory manager saves into it,
// and the I/O log lands there.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "app/startup.h"
#include "devices/cassette.h"
#include "devices/memo5.h"
#include "app/host.h"
#include "app/key_script.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/slot_list.h"
#include "ui/media_dialogs.h"
#include "app/image_file.h"
#include "app/frame_loop.h"

namespace {

std::mt19937 rng;

int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

template <typename T, std::size_t N>
const T& pick_from(const T (&items)[N])
{
    return items[pick(static_cast<int>(N))];
}

std::vector<std::string> media;  // what the file chooser offers

int dialogs_run[4] = {};

// The dialogs as a user in a hurry: any closing object but QUITTER.
int random_dialog(DialogId id)
{
    ++dialogs_run[static_cast<int>(id)];
    switch (id) {
    case DialogId::Main: {
        static constexpr int results[] = {main_tape, main_tape, main_cartridge, main_cartridge,
                                          main_options, main_back, -1};
        return pick_from(results);
    }
    case DialogId::Options: {
        static constexpr int results[] = {options_restart, options_hard_reset, options_back, -1};
        // The radios move as a user clicks them before closing.
        select_object(DialogId::Options, options_exact, pick(2));
        select_object(DialogId::Options, options_fast, !object_selected(DialogId::Options, options_exact));
        select_object(DialogId::Options, options_sound, pick(2));
        select_object(DialogId::Options, options_silent, !object_selected(DialogId::Options, options_sound));
        return pick_from(results);
    }
    case DialogId::Cassette: {
        static constexpr int results[] = {cassette_play, cassette_play, cassette_rewind, cassette_record,
                                          cassette_back, -1};
        return pick_from(results);
    }
    case DialogId::Slots: {
        static constexpr int results[] = {slots_first, slots_first + 1, slots_first + 8, slots_back, -1};
        select_object(DialogId::Slots, slots_load, pick(2));
        select_object(DialogId::Slots, slots_select, !object_selected(DialogId::Slots, slots_load));
        return pick_from(results);
    }
    }
    return -1;
}

int tapes_chosen = 0, cartridges_chosen = 0;

bool random_choice(const char*, char* path, std::size_t size, const char* ext)
{
    if (pick(6) == 0)
        return false;  // cancelled
    const std::string& chosen = media[static_cast<std::size_t>(pick(static_cast<int>(media.size())))];
    if (chosen.size() >= size)
        return false;
    std::strcpy(path, chosen.c_str());
    ++(std::strcmp(ext, "K7") == 0 ? tapes_chosen : cartridges_chosen);
    return true;
}

// A key script of `frames` frames: an event every few frames.
std::string random_script(long frames)
{
    static constexpr const char* taps[] = {
        "RETURN", "SPACE", "BACKSPACE", "A", "Z", "E", "R", "1", "2", "0", "UP", "DOWN", "LEFT",
        "RIGHT", "F1", "F2", "TAB", "LSHIFT", "CAPSLOCK", "PERIOD", "SLASH", "KP8", "KP_SLASH",
    };
    static constexpr const char* commands[] = {
        "HELP", "MODES", "COLORS", "BEEP", "DAC", "LOAD", "LOAD", "CART", "DUMP C000",
        "MEM", "GO 2400", "XYZZY", "LOAD",
    };
    static constexpr const char* joystick[] = {"KP5", "KP2", "KP1", "KP3", "CTRL", "KP8", "KP7",
                                               "KP9", "KP_PLUS", "KP_SLASH"};
    static constexpr const char* debugger[] = {
        "s s s r  q", "u", "b2400\r", "p2400\r sq", "d q", "m\t+\t+-\t\t+ q",
        "msdump.bin\r2000\r20FF\r q", "mldump.bin\r3000\r q", "mjC000\r+++ q", "lnothing.s19\r  q",
        "x\x1b",
    };
    // The first 1000 frames use every part once, so that the memory seen at
    // frame 1000 already holds every surface and buffer the run can touch:
    // each display mode (the 80-column one long enough for the wide
    // screen), the debugger and its memory manager, the inserted demo tape.
    std::string script =
        "10 type MODES\n60 tap RETURN\n"
        "100 tap SPACE\n140 tap SPACE\n180 tap SPACE\n220 tap SPACE\n260 tap SPACE\n"
        "460 tap SPACE\n500 tap SPACE\n540 tap SPACE\n580 tap SPACE\n620 tap SPACE\n"
        "660 tap SPACE\n700 console s d m\\t+ q\n700 tap F10\n"
        "720 type BEEP\n760 tap RETURN\n800 type LOAD\n840 tap RETURN\n";
    for (long f = 1000; f < frames;) {
        const std::string at = std::to_string(f);
        const int what = pick(100);
        if (what < 35) {
            script += at + " tap " + pick_from(taps) + "\n";
        } else if (what < 60) {
            script += at + " type " + pick_from(commands) + "\n";
            f += 120;
            script += std::to_string(f) + " tap RETURN\n";
        } else if (what < 72) {
            const char* key = pick_from(joystick);
            script += at + " press " + key + "\n" + std::to_string(f + 1 + pick(50)) + " release " + key + "\n";
        } else if (what < 82) {
            script += at + " tap ESC\n";
        } else if (what < 88) {
            script += at + " tap F9\n";
        } else if (what < 94) {
            std::string keys;
            for (const char* p = pick_from(debugger); *p; ++p)
                keys += *p == '\r' ? std::string("\\n") : *p == '\t' ? std::string("\\t") : *p == '\x1b' ? std::string("\\e") : std::string(1, *p);
            script += at + " console " + keys + "\n" + at + " tap F10\n";
        } else {
            script += at + " tap F10\n";  // the script runs out of console keys: Escape
        }
        f += 5 + pick(200);
    }
    return script;
}

// A field of /proc/self/status in kB: VmHWM (the peak resident size, exact
// at any moment, unlike getrusage's) or VmRSS.
long status_kb(const char* field)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// Under the sanitizers the resident size also counts their own bookkeeping;
// the bytes the program holds allocated say whether the program itself grows.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

long heap_kb()
{
    return __sanitizer_get_current_allocated_bytes
               ? static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024)
               : -1;
}

long peak_rss_kb() { return status_kb("VmHWM"); }
long rss_kb() { return status_kb("VmRSS"); }

// A random mouse click now and then, while the frame loop has the mouse.
void random_mouse()
{
    if (pick(400) == 0) {
        const int buttons = 1 + pick(2);
        null_mouse_event(0, buttons);
        null_mouse_event(0, 0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: mo6soak ROM_DIR MEDIA_DIR FRAMES SEED\n");
        return 2;
    }
    const std::string rom_dir = argv[1], media_dir = argv[2];
    const long frames = std::atol(argv[3]);
    rng.seed(static_cast<unsigned>(std::atol(argv[4])));

    // Good media and bad: the demo tape and cartridge, a missing file, a
    // directory, a file of garbage and an empty one.
    mkdir("a directory.k7", 0755);
    std::FILE* garbage = std::fopen("garbage.bin", "wb");
    for (int i = 0; garbage && i < 3000; ++i)
        std::fputc(static_cast<int>(rng() & 0xFF), garbage);
    if (garbage)
        std::fclose(garbage);
    std::fclose(std::fopen("empty.bin", "wb"));
    media = {media_dir + "/demo.k7", media_dir + "/demo.k7", media_dir + "/demo.m5", media_dir + "/demo.m5",
             "missing.k7", "a directory.k7", "garbage.bin", "empty.bin"};

    use_null_host();
    std::string error;
    if (!load_key_script_text(random_script(frames), "soak script", error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return 1;
    }
    run_dialog = random_dialog;
    choose_file = random_choice;

    allocate_banks(false);
    build_tables();
    load_rom_images(rom_dir);
    patch_monitor();
    install_menus();
    // In the recorder from the start, as with --tape.
    insert_tape((media_dir + "/demo.k7").c_str());
    frame_loop_start();
    long peak_at_1000 = 0, rss_at_1000 = 0;
    for (long n = 1; n <= frames; ++n) {
        random_mouse();
        run_frame();
        if (n == 1000 || n == frames || n % 20000 == 0) {
            const long peak = peak_rss_kb(), now = rss_kb(), heap = heap_kb();
            if (n == 1000) {
                peak_at_1000 = peak;
                rss_at_1000 = now;
            }
            if (heap >= 0)
                std::printf("soak: frame %ld: peak RSS %ld kB, RSS %ld kB, heap in use %ld kB\n", n, peak,
                            now, heap);
            else
                std::printf("soak: frame %ld: peak RSS %ld kB, RSS %ld kB\n", n, peak, now);
            std::fflush(stdout);
        }
    }
    const long growth = peak_rss_kb() - peak_at_1000;
    std::printf("soak: %ld frames; main menu %d times, options %d, cassette %d; %d tapes and %d "
                "cartridges chosen; %d script events left\n",
                frames, dialogs_run[0], dialogs_run[1], dialogs_run[2], tapes_chosen, cartridges_chosen,
                key_script_pending());
    std::printf("soak: peak RSS %ld kB at frame 1000, %ld kB at the end (RSS %ld kB then %ld kB)\n",
                peak_at_1000, peak_rss_kb(), rss_at_1000, rss_kb());
    // A margin for the allocator's own bookkeeping (under the sanitizers,
    // freed blocks wait in a quarantine before they are reused); a leak of
    // one small allocation a frame is far beyond it over 180000 frames.
    constexpr long margin_kb = 2048;
    if (frames > 1000 && growth > margin_kb) {
        std::printf("soak: FAILED, memory grew by %ld kB\n", growth);
        return 1;
    }
    std::printf("soak: ended normally\n");
    close_tape();
    return 0;
}
