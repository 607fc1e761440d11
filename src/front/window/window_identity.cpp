#include "front/window/window_identity.h"

#include <allegro.h>
#include <xalleg.h>
#include <X11/Xatom.h>
#include <png.h>

#include <cstddef>
#include <vector>

// The icon's PNG bytes, generated from docs/mo6box.png by the build.
extern const unsigned char window_icon_png[];
extern const std::size_t window_icon_png_size;

void name_window_class() { xwin_set_window_name("mo6box", "mo6box"); }

// _NET_WM_ICON's CARDINAL array: width, height, then the ARGB pixels row by
// row, each in an unsigned long as Xlib's 32-bit format wants, whatever its
// width on the host.
static std::vector<unsigned long> icon_cardinals()
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, window_icon_png, window_icon_png_size))
        return {};
    image.format = PNG_FORMAT_BGRA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<unsigned long> cardinals = {image.width, image.height};
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
        cardinals.push_back(static_cast<unsigned long>(pixels[i]) | static_cast<unsigned long>(pixels[i + 1]) << 8 |
                            static_cast<unsigned long>(pixels[i + 2]) << 16 |
                            static_cast<unsigned long>(pixels[i + 3]) << 24);
    return cardinals;
}

unsigned long toplevel_window() { return _xwin.wm_window ? _xwin.wm_window : _xwin.window; }

const char* display_name() { return _xwin.display ? DisplayString(_xwin.display) : nullptr; }

bool set_window_icon()
{
    static const std::vector<unsigned long> icon = icon_cardinals();
    const Window window = toplevel_window();
    if (icon.empty() || !display_name() || !window)
        return false;
    Display* display = XOpenDisplay(display_name());
    if (!display)
        return false;
    const Atom net_wm_icon = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, window, net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
