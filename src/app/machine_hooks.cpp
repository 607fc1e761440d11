#include "app/machine_hooks.h"

#include "app/host.h"
#include "app/hotkeys.h"
#include "app/io_log.h"
#include "app/key_tables.h"
#include "devices/io_registers.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "video/screen.h"

// Through the table at each call: the key recorder and the tests replace its
// entries after the host is chosen.
static std::uint32_t input_changes() { return host.input_changes(); }
static void wait_key(std::uint8_t pc_code) { host.wait_key(pc_code); }
static bool quit_requested() { return host.quit_requested(); }
static bool gamepad(int pad, GamepadState& state)
{
    if (!host.gamepad)
        return false;
    host.gamepad(pad, state);
    return true;
}
static void mouse_attach(bool attached) { host.mouse_attach(attached); }
static void set_leds(int flags) { host.set_leds(flags); }
static bool poll_mouse(int& flags, int& buttons) { return host.poll_mouse(flags, buttons); }
static void set_screen(ScreenKind kind) { host.set_screen(kind); }

void connect_machine_hooks()
{
    keyboard_hooks = KeyboardHooks{
        .input_changes = input_changes,
        .key_down = machine_key_down,
        .keys_read = hotkey_scan,
        .wait_key = wait_key,
        .quit_requested = quit_requested,
        .load_tables = load_key_tables,
        .gamepad = gamepad,
    };
    mouse_hooks = MouseHooks{.attach = mouse_attach, .set_leds = set_leds, .poll = poll_mouse};
    screen_hooks = ScreenHooks{.set_screen = set_screen};
    io_hooks = IoHooks{.unhandled_store = log_unhandled_store};
}
