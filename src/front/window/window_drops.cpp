#include "front/window/window_drops.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/dropped_media.h"
#include "app/text.h"
#include "front/window/window_identity.h"

constexpr long xdnd_version = 5;
// The dropped list is read whole or not at all: a longer one is refused.
constexpr long uri_list_longs = 16384;

static Display* display = nullptr;
static Window proxy = 0, target = 0;
static int (*library_error_handler)(Display*, XErrorEvent*) = nullptr;

struct Atoms {
    Atom aware, proxy, enter, position, status, leave, drop, finished, selection, type_list, action_copy,
        uri_list, property;
};
static Atoms atoms{};

// The drag in progress: its source, and whether it offers a list of files.
static Window source = 0;
static bool offers_files = false;
static bool awaiting_list = false;

// A source window may go away mid-drag: errors of our connection are
// ignored, those of the library's go to its own handler.
static int on_error(Display* d, XErrorEvent* e)
{
    if (d == display)
        return 0;
    return library_error_handler ? library_error_handler(d, e) : 0;
}

static void set_window_property(Window w, Atom property, Atom type, long value)
{
    XChangeProperty(display, w, property, type, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
}

static bool open_connection()
{
    if (display)
        return true;
    const char* name = display_name();
    if (!name || !(display = XOpenDisplay(name)))
        return false;
    const char* names[] = {"XdndAware", "XdndProxy",     "XdndEnter",    "XdndPosition",     "XdndStatus",
                           "XdndLeave", "XdndDrop",      "XdndFinished", "XdndSelection",    "XdndTypeList",
                           "XdndActionCopy", "text/uri-list", "MO6BOX_DROP"};
    static_assert(sizeof(Atoms) / sizeof(Atom) == sizeof names / sizeof names[0]);
    XInternAtoms(display, const_cast<char**>(names), sizeof names / sizeof names[0], False,
                 reinterpret_cast<Atom*>(&atoms));
    proxy = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    set_window_property(proxy, atoms.aware, XA_ATOM, xdnd_version);
    set_window_property(proxy, atoms.proxy, XA_WINDOW, static_cast<long>(proxy));
    library_error_handler = XSetErrorHandler(on_error);
    return true;
}

bool accept_drops()
{
    if (!open_connection() || !toplevel_window())
        return false;
    target = toplevel_window();
    set_window_property(target, atoms.aware, XA_ATOM, xdnd_version);
    set_window_property(target, atoms.proxy, XA_WINDOW, static_cast<long>(proxy));
    XFlush(display);
    return true;
}

static void send_to_source(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = display;
    e.xclient.window = source;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(target);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(display, source, False, NoEventMask, &e);
    XFlush(display);
}

// XdndEnter: up to three types in the message, or all of them in the
// source's XdndTypeList.
static bool enter_offers_files(const XClientMessageEvent& m)
{
    if (!(m.data.l[1] & 1)) {
        for (int i = 2; i < 5; ++i)
            if (static_cast<Atom>(m.data.l[i]) == atoms.uri_list)
                return true;
        return false;
    }
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, source, atoms.type_list, 0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        const Atom* types = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = types[i] == atoms.uri_list;
    }
    if (data)
        XFree(data);
    return found;
}

// The local files of a text/uri-list: file:///path or file://localhost/path,
// %XX decoded; comments, other schemes and other hosts' files are left out,
// and so is a name that decodes to a NUL byte.
static std::vector<std::string> local_files(const std::string& list)
{
    std::vector<std::string> files;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find('\n', at);
        if (end == std::string::npos)
            end = list.size();
        std::string uri = list.substr(at, end - at);
        at = end + 1;
        if (!uri.empty() && uri.back() == '\r')
            uri.pop_back();
        std::string rest;
        if (uri.rfind("file:///", 0) == 0)
            rest = uri.substr(7);
        else if (uri.rfind("file://localhost/", 0) == 0)
            rest = uri.substr(16);
        else
            continue;
        std::string path;
        bool usable = true;
        for (std::size_t i = 0; i < rest.size() && usable; ++i) {
            if (rest[i] != '%') {
                path += rest[i];
                continue;
            }
            const int high = i + 2 < rest.size() ? hex_digit(rest[i + 1]) : -1;
            const int low = high >= 0 ? hex_digit(rest[i + 2]) : -1;
            usable = low >= 0 && (high | low) != 0;
            path += static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (usable)
            files.push_back(path);
    }
    return files;
}

// The dropped list has come (or not): its files are taken, then the source
// is told whether any was.
static void take_list(const XSelectionEvent& e)
{
    awaiting_list = false;
    std::string list;
    bool whole = false;
    if (e.property != None) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, proxy, e.property, 0, uri_list_longs, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data && format == 8) {
            list.assign(reinterpret_cast<const char*>(data), count);
            whole = after == 0;
        }
        if (data)
            XFree(data);
    }
    bool taken = false;
    if (whole)
        for (const std::string& file : local_files(list))
            taken = insert_dropped_file(file) || taken;
    send_to_source(atoms.finished, taken ? 1 : 0, taken ? static_cast<long>(atoms.action_copy) : None, 0, 0);
    source = 0;
}

static void on_message(const XClientMessageEvent& m)
{
    const Window from = static_cast<Window>(m.data.l[0]);
    if (m.message_type == atoms.enter) {
        source = from;
        awaiting_list = false;
        offers_files = enter_offers_files(m);
    } else if (m.message_type == atoms.position && from == source) {
        // An empty rectangle: every move is reported, as the answer stays.
        send_to_source(atoms.status, offers_files ? 3 : 2, 0, 0,
                       offers_files ? static_cast<long>(atoms.action_copy) : None);
    } else if (m.message_type == atoms.leave && from == source) {
        source = 0;
    } else if (m.message_type == atoms.drop && from == source) {
        if (!offers_files) {
            send_to_source(atoms.finished, 0, None, 0, 0);
            source = 0;
            return;
        }
        XConvertSelection(display, atoms.selection, atoms.uri_list, atoms.property, proxy,
                          static_cast<Time>(m.data.l[2]));
        XFlush(display);
        awaiting_list = true;
    }
}

void poll_drops()
{
    if (!display)
        return;
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == ClientMessage && e.xclient.format == 32)
            on_message(e.xclient);
        else if (e.type == SelectionNotify && awaiting_list && e.xselection.requestor == proxy)
            take_list(e.xselection);
    }
}
