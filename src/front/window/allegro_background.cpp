// The library's background functions (the X connection's input, the sound
// driver's updates) run every 10 ms from a thread of its background manager,
// which wakes every millisecond to look at the time: a thousand wake-ups a
// second, about 2% of a core while the machine itself costs a fraction of
// that. The manager is a table of functions the library calls; ours keeps
// its contract (the functions on a thread, held off while interrupts are
// disabled) and sleeps in one piece between two calls.
//
// Each call of the X input function ends in a round trip to the server (an
// XSync), so a call is two wake-ups, the sleep's and the reply's: at 10 ms
// that was 200 a second, the busiest thread of a quiet window. The calls
// come once a frame instead, every 20 ms, and the same wake-up gives the
// machine its 50 Hz tick, so the library's timer thread, 50 more wake-ups,
// is not needed either.
#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "front/window/allegro_devices.h"

namespace {

constexpr auto call_period = std::chrono::milliseconds(20);

// Held while the functions run, as the library's manager does, so that a
// disable from another thread waits for them; recursive, so that a function
// that disables them itself does not wait for ever.
std::recursive_mutex mutex;
std::condition_variable_any enabled;    // interrupts enabled again, or the end
std::condition_variable_any stop_wait;  // the end, during the thread's sleep
std::array<bg_func, 16> functions{};
std::atomic<void (*)()> tick{nullptr};
int disabled_count = 0;
bool running = false;
std::thread thread;

void thread_main()
{
    // Signals are for the program's own threads, as with the library's manager.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_lock<std::recursive_mutex> lock(mutex);
    auto next = std::chrono::steady_clock::now();
    while (running) {
        next += call_period;
        const auto now = std::chrono::steady_clock::now();
        if (next < now)
            next = now + call_period;  // no burst of calls after a stall
        stop_wait.wait_until(lock, next, [] { return !running; });
        enabled.wait(lock, [] { return disabled_count == 0 || !running; });
        if (!running)
            break;
        for (bg_func f : functions)
            if (f)
                f(1);
        // After the functions: the frame the tick starts then finds the X
        // connection free, instead of waiting for their round trip.
        if (void (*t)() = tick.load())
            t();
    }
}

int manager_init()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    functions.fill(nullptr);
    disabled_count = 0;
    running = true;
    thread = std::thread(thread_main);
    return 0;
}

void manager_exit()
{
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        running = false;
    }
    stop_wait.notify_all();
    enabled.notify_all();
    if (thread.joinable())
        thread.join();
}

int register_function(bg_func f)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const auto free = std::find(functions.begin(), functions.end(), nullptr);
    if (free == functions.end())
        return -1;
    *free = f;
    return 0;
}

int unregister_function(bg_func f)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    std::replace(functions.begin(), functions.end(), f, static_cast<bg_func>(nullptr));
    return 0;
}

void enable_interrupts()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (--disabled_count == 0)
        enabled.notify_all();
}

void disable_interrupts()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    ++disabled_count;
}

int interrupts_disabled()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return disabled_count;
}

}  // namespace

void background_tick(void (*each_tick)()) { tick = each_tick; }

void use_quiet_background_manager()
{
    // The library installs this manager during allegro_init.
    _bg_man_pthreads = bg_manager{1,
                                  manager_init,
                                  manager_exit,
                                  register_function,
                                  unregister_function,
                                  enable_interrupts,
                                  disable_interrupts,
                                  interrupts_disabled};
}
