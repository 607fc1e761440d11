// Sends key events to the X server with the timing a hand gives them, which
// xdotool's separate invocations cannot: each argument is a step, "NAME+"
// presses the key of keysym NAME, "NAME-" lets it go, a number waits that
// many milliseconds from the previous step's due time (not from when it was
// done, so a slow step does not stretch the ones after it). Events go
// through the XTEST extension, as a real keyboard's would, to the window
// that has the focus.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "key_sender: no display\n");
        return 1;
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "key_sender: the server has no XTEST\n");
        return 1;
    }
    auto due = std::chrono::steady_clock::now();
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const char last = step.empty() ? '\0' : step.back();
        if (last == '+' || last == '-') {
            const KeySym sym = XStringToKeysym(step.substr(0, step.size() - 1).c_str());
            const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
            if (!code) {
                std::fprintf(stderr, "key_sender: no key for %s\n", step.c_str());
                return 2;
            }
            std::this_thread::sleep_until(due);
            XTestFakeKeyEvent(display, code, last == '+', CurrentTime);
            // Out at once: the server stamps the event when it comes.
            XFlush(display);
            continue;
        }
        char* end = nullptr;
        const long ms = std::strtol(step.c_str(), &end, 10);
        if (step.empty() || *end || ms < 0) {
            std::fprintf(stderr, "key_sender: %s is no step (NAME+, NAME- or milliseconds)\n", step.c_str());
            return 2;
        }
        due += std::chrono::milliseconds(ms);
    }
    std::this_thread::sleep_until(due);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
