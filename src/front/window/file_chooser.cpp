// The library's file chooser. It centres itself on the real screen and cannot
// be drawn into the emulated picture, so it runs on the window at the
// window's own size, in the colours that palette entries 19 and 20 hold,
// converted to the window's depth; the picture is presented again after it.
#include <allegro.h>

#include <array>
#include <cstring>
#include <string>

#include "app/image_file.h"
#include "front/window/allegro_window.h"
#include "app/host.h"
#include "app/key_recorder.h"
#include "app/key_script.h"
#include "video/surfaces.h"

namespace {

int window_colour(int index)
{
    const PcColour c = pc_palette[index];
    return makecol(c.r * 255 / 63, c.g * 255 / 63, c.b * 255 / 63);
}

// The chooser's loop is the library's own: the only call of ours it makes
// on every turn is the mouse-button hook. When the window's close button or
// a stop signal asks the program to end, the hook types Escape, which
// cancels the chooser as the user would.
int (*library_mouse_b)() = nullptr;

int mouse_buttons_or_escape()
{
    if (host.quit_requested()) {
        clear_keybuf();
        simulate_keypress(KEY_ESC << 8 | 27);
        return 0;
    }
    return library_mouse_b ? library_mouse_b() : mouse_b;
}

} // namespace

// A headless run takes the files of the script's "file" lines, in order,
// and cancels without one.
static bool headless_choose_file(char* path, std::size_t size)
{
    std::string chosen;
    if (!chooser_take_queued_file(chosen) || chosen.empty() || chosen.size() >= size)
        return false;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return true;
}

bool library_choose_file(const char* title, char* path, std::size_t size, const char* ext)
{
    if (size == 0)
        return false;
    if (host.headless)
        return headless_choose_file(path, size);
    present_window();
    gui_set_screen(nullptr);
    gui_fg_color = window_colour(19);
    gui_bg_color = window_colour(20);
    gui_mg_color = window_colour(8);

    // The chooser writes at most the size it is given; ours is bounded
    // whatever the caller's buffer holds.
    std::array<char, path_size> chosen{};
    std::strncpy(chosen.data(), path, chosen.size() - 1);
    const bool mouse = install_mouse() >= 0 && mouse_driver;
    if (mouse)
        show_mouse(screen);
    clear_keybuf();
    const int w = window_width < 480 ? window_width : 480;
    const int h = window_height < 360 ? window_height : 360;
    library_mouse_b = gui_mouse_b;
    gui_mouse_b = mouse_buttons_or_escape;
    const bool ok = file_select_ex(title, chosen.data(), ext, static_cast<int>(chosen.size()), w, h) != 0 &&
                    !host.quit_requested();
    gui_mouse_b = library_mouse_b;
    if (mouse)
        show_mouse(nullptr);

    const bool fits = std::strlen(chosen.data()) < size;
    if (ok && fits)
        std::strcpy(path, chosen.data());
    record_chosen_file(ok && fits ? path : nullptr);
    gui_fg_color = 19;
    gui_bg_color = 20;
    gui_mg_color = 8;
    // The chooser drew on the window itself.
    redraw_window();
    present_window();
    return ok && fits;
}
