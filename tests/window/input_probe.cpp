// Opens the Allegro host's window and reports, for the window tests, what
// the machine would see of the PC keyboard and mouse: every change of
// host.key_down over all 256 PC key codes and every queued mouse event,
// with the frame (20 ms, ended through host.end_frame) it came in.
// Arguments: --warp (the frames count as run as fast as possible, for the
// keys' warp latch) first if wanted, seconds to run, and optionally a --keys
// script.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "frame/frame.h"
#include "app/options.h"
#include "app/host.h"
#include "app/frame_loop.h"

int main(int argc, char** argv)
{
    if (argc > 1 && !std::strcmp(argv[1], "--warp")) {
        frame_pacing = false;
        --argc;
        ++argv;
    }
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (argc > 2)
        options.keys = argv[2];  // a --keys script, added to the real keys
    use_allegro_host();
    if (!host.init()) {
        std::fprintf(stderr, "input_probe: no display\n");
        return 1;
    }
    host.set_screen(ScreenKind::Vga);
    host.present();
    host.install_keyboard();
    host.mouse_attach(true);
    std::printf("ready\n");
    std::fflush(stdout);

    bool down[256] = {};
    const auto start = std::chrono::steady_clock::now();
    for (long frame = 0; frame < seconds * 50L; ++frame) {
        const auto frame_end = start + std::chrono::milliseconds(20 * (frame + 1));
        while (std::chrono::steady_clock::now() < frame_end) {
            // As the machine's sampling does, which takes the key events.
            host.input_changes();
            for (int c = 1; c < 256; ++c) {
                const bool d = host.key_down(static_cast<std::uint8_t>(c));
                if (d != down[c])
                    std::printf("frame %ld %s %02X\n", frame, d ? "down" : "up", c);
                down[c] = d;
            }
            int flags = 0, buttons = 0;
            while (host.poll_mouse(flags, buttons))
                std::printf("frame %ld mouse %d %d\n", frame, flags, buttons);
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        host.end_frame();
    }
    host.close();
    return 0;
}
