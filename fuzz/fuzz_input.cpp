// The two text formats a user hands the input side: remap.key files and
// --keys scripts. The first byte picks the format; whatever the text, the
// parsers must neither crash nor leave the key state unusable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "devices/keyboard.h"
#include "app/console.h"
#include "app/host.h"
#include "app/key_script.h"
#include "app/key_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = false;
    if (!ready) {
        use_null_host();
        ready = true;
    }
    if (size < 1)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        load_key_tables("/nonexistent/remap.key");
        apply_remap_text(text);
        for (int v = 0; v < 256; ++v)
            if ((key_lookup(static_cast<std::uint8_t>(v)) & 0x7F) != (v & 0x7F))
                std::abort();
    } else {
        std::string error;
        if (load_key_script_text(text, "fuzz", error)) {
            for (int f = 0; f < 64 && key_script_pending() > 0; ++f) {
                key_script_wait();
                key_script_end_frame();
            }
        } else if (error.rfind("fuzz:", 0) != 0) {
            std::abort();
        }
        for (int key = 0; console_take_queued_key(key);) {
        }
    }
    return 0;
}
