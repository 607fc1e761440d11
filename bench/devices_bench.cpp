// devices_bench: the per-frame cost of the keyboard and joystick sampling
// (302 calls a frame, with two keys held) and of mixing one sound block with
// a buzzer toggling in every slot, on the null host. Prints one line.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/startup.h"
#include "cpu/cpu_state.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/sound.h"
#include "devices/io_registers.h"
#include "app/host.h"
#include "app/key_script.h"
#include "app/key_tables.h"

namespace
{

constexpr int frames = 20000;
constexpr int runs = 5;

template <typename F> double best_ns_per_frame(F frame)
{
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f)
            frame();
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / frames);
    }
    return best;
}

}  // namespace

int main()
{
    use_null_host();
    allocate_banks(false);
    reset_io_registers();
    load_key_tables("/nonexistent/remap.key");
    keyboard.tables_ready = true;
    mouse_reset();
    null_key_press(0x31);  // N
    null_key_press(0xD0);  // Down arrow: key 0x42 and joystick 0 down
    io_state.system_pia.CRB = 0x04;

    const double keyboard = best_ns_per_frame([] {
        for (int line = 0; line < samples_per_frame; ++line) {
            io_state.system_pia.ORB = static_cast<std::uint8_t>(line * 2);
            keyboard_sample();
        }
    });

    reset_sound();
    sound_on = true;
    const double mixer = best_ns_per_frame([] {
        for (std::uint32_t slot = 0; slot < 200; ++slot) {
            frame_cycles = slot * 100;
            post_sound_event(slot & 1 ? buzzer_high_event : 0x80 | (slot & 0x3F));
        }
        fill_sound_block();
    });

    std::printf("devices: keyboard sampling %.1f us a frame (%.1f ns a call), sound block %.2f us a frame "
                "(200 events posted and mixed); %.2f%% of a 20 ms frame together (%d runs)\n",
                keyboard / 1000, keyboard / samples_per_frame, mixer / 1000, (keyboard + mixer) / 200000,
                runs);
}
