#include "devices/memo5.h"

#include <array>
#include <cerrno>
#include <cstdint>

#include "frame/requests.h"
#include "memory/pages.h"
#include "ui/dialogs.h"

PathBuffer cartridge_path{};
CartridgeState cartridge;

bool load_memo5_file(const char* path)
{
    request_redraw();
    std::FILE* f = open_image(path);
    if (!f)
        return false;
    // Read whole before the bank is touched: a read that fails part-way
    // (a file of /proc) leaves the cartridge in as it was.
    std::array<std::uint8_t, memo5_size> image;
    image.fill(0xFF);
    errno = 0;
    const bool cut = std::fread(image.data(), 1, image.size(), f) < image.size() && std::ferror(f);
    const int error = errno ? errno : EIO;
    std::fclose(f);
    if (cut) {
        errno = error;
        return false;
    }
    for (int i = 0; i < memo5_size; ++i)
        memory.cartridge_bank[i] = image[i];
    cartridge.loaded = true;
    cartridge.name = image_base_name(path);
    ++media_changes;
    return true;
}

void load_memo5()
{
    set_default_path(cartridge_path, "./memo5");
    if (choose_file(cartridge_chooser_title(), cartridge_path.data(), path_size, "M5") &&
        !load_memo5_file(cartridge_path.data()))
        report_unusable_image("cartridge", cartridge_path.data(), errno);
    request_redraw();
}
