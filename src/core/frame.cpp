#include "core/frame.h"

#include "core/options.h"
#include "core/session.h"
#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "memory/pages.h"
#include "platform/host.h"

std::atomic<std::uint32_t> tick_count{0};
int menu_request = 0;
bool stop_flag = false;
bool redraw_pending = false;
bool frame_pacing = true;
std::uint8_t sync_register = 0;
std::uint32_t wide_switch_tick = 0;

void timer_tick() { tick_count.fetch_add(1, std::memory_order_relaxed); }

void machine_reset()
{
    cpu_reset();
}

// Placeholder scheduler: whole frames of processor time, one present each.
void frame_loop()
{
    frame_cycles = 0;
    tick_count = 0;
    frame_pacing = !options.headless || options.realtime;
    host.start_timer();
    machine_reset();
    std::uint32_t saved_tick = 0;
    for (;;) {
        // Until the instruction set is installed, undefined opcodes cost
        // nothing: bound the frame by instructions as well as cycles.
        for (int n = 0; frame_cycles < cycles_per_frame && n < 200000; ++n)
            execute_instruction();
        if (frame_cycles < cycles_per_frame)
            frame_cycles = cycles_per_frame;
        frame_cycles -= cycles_per_frame;
        host.present();
        host.end_frame();
        if (frame_pacing)
            while (tick_count.load() == saved_tick)
                host.yield();
        saved_tick = tick_count.load();
        frame_finished();
    }
}
