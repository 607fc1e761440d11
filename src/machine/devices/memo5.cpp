#include "devices/memo5.h"

#include <cerrno>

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
    for (int i = 0; i < memo5_size; ++i) {
        const int c = std::fgetc(f);
        memory.cartridge_bank[i] = c == EOF ? 0xFF : static_cast<cell>(c);
    }
    std::fclose(f);
    cartridge.loaded = true;
    cartridge.name = image_base_name(path);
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
