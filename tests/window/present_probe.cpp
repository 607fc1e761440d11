// Opens the Allegro host's window and checks what each present does to it:
// an unchanged picture is neither converted nor blitted again, a palette
// change alone converts and blits the rows showing that colour, a border
// change alone fills the border without converting the picture, and a new
// screen or redraw_window draws everything. What reached the screen is read
// back from it. Prints "present probe: ok" or the failures; status 1 on any.
#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "front/window/allegro_window.h"
#include "app/host.h"
#include "video/render.h"

namespace {

int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("FAIL: %s\n", what);
        ++failures;
    }
}

WindowCounts before{};

void present() {
    before = window_counts;
    present_window();
}

std::uint64_t presents() { return window_counts.presents - before.presents; }
std::uint64_t blits() { return window_counts.blits - before.blits; }
std::uint64_t fills() { return window_counts.border_fills - before.border_fills; }
std::uint64_t rows() { return window_counts.rows_converted - before.rows_converted; }

int rgb(PcColour c) { return makecol32(c.r * 255 / 63, c.g * 255 / 63, c.b * 255 / 63); }

// The colour the window shows at pixel (x, y) of the picture.
int shown_at(int x, int y)
{
    const ScreenPlacement at = screen_placement();
    return getpixel(screen, at.x + x * at.scale, at.y + y * at.scale);
}

}  // namespace

int main()
{
    use_allegro_host();
    if (!host.init()) {
        std::fprintf(stderr, "present_probe: no display\n");
        return 1;
    }
    const PcColour black{0, 0, 0}, red{63, 0, 0}, green{0, 63, 0}, blue{0, 0, 63}, white{63, 63, 63};
    set_pc_colour(0, black);
    set_pc_colour(3, red);
    set_pc_colour(5, green);
    std::memset(picture_pixels(ScreenKind::Vga), 3, vga_width * 100);
    std::memset(picture_pixels(ScreenKind::Vga) + vga_width * 100, 5, vga_width * 100);
    host.set_screen(ScreenKind::Vga);

    present();
    check(blits() == 1 && fills() == 1 && rows() == 200, "the first present draws everything");
    check(shown_at(5, 5) == rgb(red) && shown_at(5, 150) == rgb(green), "the first picture reaches the screen");

    present();
    present();
    check(presents() == 1 && blits() == 0 && rows() == 0, "an unchanged picture is presented again");

    set_pc_colour(5, blue);
    present();
    check(blits() == 1 && fills() == 0 && rows() == 100, "a palette change converts the rows of that colour");
    check(shown_at(5, 150) == rgb(blue) && shown_at(5, 5) == rgb(red), "a palette change alone is not shown");

    picture_pixels(ScreenKind::Vga)[vga_width * 42 + 17] = 5;
    present();
    check(blits() == 1 && fills() == 0 && rows() == 1, "a pixel store converts its row only");
    check(shown_at(17, 42) == rgb(blue) && shown_at(16, 42) == rgb(red), "a changed row is not shown");

    set_pc_colour(0, white);
    present();
    check(blits() == 1 && fills() == 1 && rows() == 0, "a border change fills the border alone");
    check(getpixel(screen, 0, 0) == rgb(white), "the new border is not shown");

    redraw_window();
    present();
    check(fills() == 1 && rows() == 200, "redraw_window does not draw everything");

    std::memset(picture_pixels(ScreenKind::Wide), 3, wide_surface.size());
    host.set_screen(ScreenKind::Wide);
    present();
    check(fills() == 1 && rows() == 480, "a new screen does not draw everything");
    present();
    check(blits() == 0 && rows() == 0, "an unchanged wide picture is presented again");

    host.set_screen(ScreenKind::Text);
    present_window();
    host.set_screen(ScreenKind::Wide);
    present();
    check(fills() == 1 && rows() == 480, "the picture after the console is not drawn whole");

    host.close();
    if (failures == 0)
        std::printf("present probe: ok\n");
    return failures == 0 ? 0 : 1;
}
