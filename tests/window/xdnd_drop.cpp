// A drag source of the window tests: drops files onto a window by the XDND
// protocol as a file manager does (text/uri-list, the target's XdndProxy
// honoured), then reports how the target answered.
// Usage: xdnd_drop WINDOW FILE...   (WINDOW as xdotool prints it)
// Prints "status accepted|refused" for the position and "finished
// accepted|refused" for the drop; exits 0 once the target has finished, 1 on
// a timeout or an error, 2 on a usage error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

static Display* display;
static Atom atom(const char* name) { return XInternAtom(display, name, False); }

static std::string uri_of(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// The window the messages go to: the target's proxy when it names one that
// names itself, as the protocol asks.
static Window message_window(Window target)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window proxy = target;
    if (XGetWindowProperty(display, target, atom("XdndProxy"), 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && count == 1)
        proxy = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return proxy;
}

static bool is_aware(Window w)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const bool aware = XGetWindowProperty(display, w, atom("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count,
                                          &after, &data) == Success &&
                       data && count == 1;
    if (data)
        XFree(data);
    return aware;
}

static void send(Window to, Window target, const char* type, long l1, long l2, long l3, long l4, Window source)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(source);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(display, to, False, NoEventMask, &e);
    XFlush(display);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: xdnd_drop WINDOW FILE...\n");
        return 2;
    }
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xdnd_drop: no display\n");
        return 1;
    }
    const Window target = std::strtoul(argv[1], nullptr, 0);
    if (!is_aware(target)) {
        std::printf("not aware\n");
        return 1;
    }
    const Window to = message_window(target);
    std::string list;
    for (int i = 2; i < argc; ++i)
        list += uri_of(argv[i]) + "\r\n";
    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, atom("XdndSelection"), source, CurrentTime);
    const Atom uri_list = atom("text/uri-list"), copy = atom("XdndActionCopy");

    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), 100, 100, &x, &y, &child);
    send(to, target, "XdndEnter", 5L << 24, static_cast<long>(uri_list), 0, 0, source);
    send(to, target, "XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(copy), source);
    bool dropped = false;
    for (int wait = 0; wait < 1000; ++wait) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus") && !dropped) {
                std::printf("status %s\n", (e.xclient.data.l[1] & 1) ? "accepted" : "refused");
                send(to, target, "XdndDrop", 0, CurrentTime, 0, 0, source);
                dropped = true;
            } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
                std::printf("finished %s\n", (e.xclient.data.l[1] & 1) ? "accepted" : "refused");
                return 0;
            } else if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                reply.xselection.property = None;
                if (r.target == uri_list) {
                    XChangeProperty(display, r.requestor, r.property, uri_list, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                    reply.xselection.property = r.property;
                }
                XSendEvent(display, r.requestor, False, NoEventMask, &reply);
                XFlush(display);
            }
        }
        usleep(10000);
    }
    std::printf("timed out\n");
    return 1;
}
