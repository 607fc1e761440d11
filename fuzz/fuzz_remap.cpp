// The remap.key parser on random text. Only a 'K', '1' or '2' starts an
// entry, so a file without one leaves the default tables exactly as they are.
#include <algorithm>
#include <array>

#include "devices/keyboard.h"
#include "fuzz_machine.h"
#include "app/key_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = false;
    static std::array<std::uint8_t, 256> default_table;
    static std::array<std::array<std::uint8_t, 5>, 2> default_joysticks;
    if (!ready) {
        load_key_tables("no such remap.key");
        default_table = keyboard.key_table;
        default_joysticks = keyboard.joystick_keys;
        ready = true;
    }
    fuzz_write_file("remap.key", data, size);
    load_key_tables("remap.key");
    const bool any_entry = std::any_of(data, data + size, [](std::uint8_t c) { return c == 'K' || c == '1' || c == '2'; });
    if (!any_entry)
        fuzz_check(keyboard.key_table == default_table && keyboard.joystick_keys == default_joysticks);
    if (std::find(data, data + size, 'K') == data + size)
        fuzz_check(keyboard.key_table == default_table);
    return 0;
}
