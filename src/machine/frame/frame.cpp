#include "frame/frame.h"

#include "frame/debug_hook.h"

std::atomic<std::uint32_t> tick_count{0};
std::uint32_t frame_tick = 0;
FrameState frame_state{};
DebugHook debug_hook{};

void request_menu(int which) { frame_state.menu_request = which; }

void schedule_wide_switch()
{
    frame_state.wide_switch_tick = tick_count.load(std::memory_order_relaxed) + wide_switch_delay;
}

void cancel_wide_switch() { frame_state.wide_switch_tick = 0; }

bool menu_pending() { return frame_state.menu_request != 0; }
void request_redraw() { frame_state.redraw_pending = true; }

static std::atomic<bool> clock_stopped{false};
void stop_clock() { clock_stopped = true; }

void timer_tick()
{
    if (clock_stopped.load(std::memory_order_relaxed))
        return;
    tick_count.fetch_add(1, std::memory_order_relaxed);
    tick_count.notify_all();
}
