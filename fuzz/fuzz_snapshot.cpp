// Snapshot loading on crafted files: restored (the checksum not asked for,
// so that changed bytes reach every section's reader), a few frames run,
// saved, loaded again. A refused file leaves the machine exactly as it was;
// a taken one runs, and what it saves loads back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/snapshot.h"
#include "frame/frame.h"
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_fresh_machine();
    frame_pacing = false;
    std::vector<std::uint8_t> before;
    capture_snapshot(before);

    const std::vector<std::uint8_t> crafted(data, data + size);
    std::string error;
    if (!restore_snapshot(crafted, error, false)) {
        fuzz_check(!error.empty() && error.find('\n') == std::string::npos && error.find('\r') == std::string::npos);
        std::vector<std::uint8_t> after;
        capture_snapshot(after);
        fuzz_check(after == before);
        return 0;
    }
    frame_pacing = false;
    for (int frame = 0; frame < 3; ++frame)
        run_frame();
    std::vector<std::uint8_t> saved;
    capture_snapshot(saved);
    fuzz_check(save_snapshot("state.m6s", error));
    fuzz_check(load_snapshot("state.m6s", error));
    std::vector<std::uint8_t> again;
    capture_snapshot(again);
    fuzz_check(again == saved);
    return 0;
}
