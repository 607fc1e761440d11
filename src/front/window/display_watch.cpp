#include "front/window/display_watch.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "app/session.h"

static std::thread::id program_thread;
static std::atomic<bool> display_lost{false};

constexpr int lost_display_status = 1;

static int on_display_lost(Display*)
{
    if (!display_lost.exchange(true))
        std::fprintf(stderr, "mo6box: lost the connection to the X display\n");
    if (std::this_thread::get_id() != program_thread) {
        // The library's event thread: it holds the library's display lock,
        // so the program thread either ends the run at its next frame end or
        // waits on that lock in its next drawing call. After two seconds it
        // is the second: the outputs are written from here, with the program
        // thread standing still.
        for (int i = 0; i < 200; ++i)
            usleep(10000);
    }
    end_program_without_display(lost_display_status);
}

void watch_display()
{
    program_thread = std::this_thread::get_id();
    XSetIOErrorHandler(on_display_lost);
}

void end_if_display_lost()
{
    if (display_lost.load())
        end_program_without_display(lost_display_status);
}
