// mo6box: an emulator of the MO6 home computer.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frame/frame.h"
#include "app/options.h"
#include "app/rom_images.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/start_media.h"
#include "app/host.h"
#include "app/key_recorder.h"
#include "app/key_help.h"
#include "app/key_tables.h"
#include "debugger/debug_session.h"
#include "ui/menus.h"
#include "app/frame_loop.h"

int main(int argc, char** argv)
{
    catch_stop_signals();
    // The settings first: the flags override them.
    read_settings(settings_path());
    parse_options(argc, argv);
    if (options.print_keys) {
        load_key_tables();
        std::fputs(key_table_text().c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (options.headless)
        use_null_host();
    else
        use_allegro_host();

    if (!host.init()) {
        std::fprintf(stderr, "mo6box: no display (try --headless)\n");
        return 1;
    }
    if (!options.record_keys.empty() && !start_key_recording(options.record_keys.c_str())) {
        std::fprintf(stderr, "mo6box: cannot write %s: %s\n", options.record_keys.c_str(), std::strerror(errno));
        host.close();
        return 2;
    }
    // The library puts handlers of its own in place as it starts.
    catch_stop_signals();
    const RomChoice roms = choose_rom_dir();
    const std::string banner = banner_text(roms.dir);
    print_banner(banner);
    host.wait_start_key(banner);
    allocate_banks();
    build_tables();
    load_rom_images(roms.dir);
    patch_monitor();
    install_menus();
    insert_start_media();
    check_outputs_at_start();
    start_debugging();
    host.set_screen(ScreenKind::Vga);
    frame_loop();
}
