// The PNG writer, apart from the surfaces: the browser's build has no libpng
// and takes its screenshots from the canvas.
#include "app/picture_files.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "app/output_file.h"
#include "video/render.h"

static std::uint8_t to_8bit(std::uint8_t level) { return static_cast<std::uint8_t>(level * 255 / 63); }

bool write_png(const char* path, ScreenKind kind)
{
    const bool wide = kind == ScreenKind::Wide;
    const int w = wide ? wide_width : vga_width;
    const int h = wide ? wide_height : vga_height;
    const std::uint8_t* pixels = picture_pixels(kind);

    OutputFile out;
    if (!open_output(out, path))
        return false;
    std::FILE* f = out.stream;
    // Made before setjmp: a write error longjmps back there from inside
    // png_write_row, and jumping over its destructor would leak the row.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    // The library's own handlers print a line of their own: the caller
    // reports the failure once, with the file's name and the reason.
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
        [](png_structp, png_const_charp) {});
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        // The library's write function failed on a short fwrite: errno
        // still tells why.
        const int error = errno ? errno : EIO;
        png_destroy_write_struct(&png, &info);
        errno = error;
        abandon_output(out);
        return false;
    }
    errno = 0;
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const PcColour c = pc_palette[pixels[y * w + x]];
            row[x * 3] = to_8bit(c.r);
            row[x * 3 + 1] = to_8bit(c.g);
            row[x * 3 + 2] = to_8bit(c.b);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The flush writes what stdio still holds: a full disk often shows only
    // here.
    return finish_output(out);
}
