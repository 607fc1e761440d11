// machine_bench MONITOR QUIET: the whole machine headless with pacing off, as
// `mo6box --headless` runs it, on bench/machine_workload.asm assembled into a
// monitor ROM image: a mode switch, a colour change and 2000 screen stores
// every frame, so each frame also redraws the picture in raster order. QUIET
// is the same program assembled without them, the quiet frame a busy one is
// compared with. Before timing it checks that each program really does one
// pass a frame, and that only the busy one changes colours.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "debugger/breakpoints.h"
#include "frame/frame.h"
#include "frame/requests.h"
#include "app/rewind.h"
#include "app/startup.h"
#include "memory/pages.h"
#include "app/host.h"
#include "video/palette.h"
#include "video/render.h"
#include "video/screen.h"
#include "app/frame_loop.h"

namespace {

constexpr int frames_per_run = 100000;
constexpr int runs = 5;
constexpr std::uint32_t frame_counter = 0x5000;

using Image = std::vector<char>;

std::uint32_t passes()
{
    return (cell_at(frame_counter) & 0xFF) * 256u + (cell_at(frame_counter + 1) & 0xFF);
}

bool read_image(const char* path, Image& image)
{
    std::ifstream in(path, std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in || image.size() != page_cells) {
        std::fprintf(stderr, "machine_bench: cannot read the 4096-byte monitor image %s\n", path);
        return false;
    }
    return true;
}

// The program in the monitor bank and the machine reset into it, a few
// frames to settle, then 100 frames that must count one pass each and
// change colours exactly when the program is the busy one.
bool start_program(const Image& image, bool busy)
{
    for (std::uint32_t i = 0; i < page_cells; ++i)
        memory.monitor_bank[0][i] = static_cast<std::uint8_t>(image[i]);
    machine_reset();
    for (int i = 0; i < 10; ++i)
        run_frame();
    const std::uint32_t before = passes(), writes_before = pc_palette_writes;
    for (int i = 0; i < 100; ++i)
        run_frame();
    const bool coloured = pc_palette_writes != writes_before;
    if (passes() - before != 100 || coloured != busy) {
        std::fprintf(stderr, "machine_bench: FAILED: the %s program made %u passes in 100 frames (expected 100)%s\n",
                     busy ? "busy" : "quiet", passes() - before,
                     coloured == busy ? "" : busy ? ", no colour changed" : ", colours changed");
        return false;
    }
    return true;
}

// With rewind, the frame loop keeps a snapshot every rewind_interval frames.
// Looked at, the picture is decoded after every frame, as a window showing
// each frame would have it.
double timed_run(bool rewind, bool looked_at = false)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames_per_run; ++i) {
        run_frame();
        if (rewind)
            rewind_record();
        if (looked_at)
            picture_pixels(ScreenKind::Vga);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return frames_per_run / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    Image busy, quiet;
    if (!read_image(argc > 1 ? argv[1] : "machine_workload.bin", busy) ||
        !read_image(argc > 2 ? argv[2] : "machine_quiet.bin", quiet))
        return 1;

    use_null_host();
    allocate_banks(false);
    build_tables();
    frame_loop_start();

    // The two programs take turns, so that a disturbance of the machine
    // falls on both.
    std::array<double, runs> fps, with_rewind, looked_at, quiet_fps;
    for (int r = 0; r < runs; ++r) {
        if (!start_program(busy, true))
            return 1;
        fps[r] = timed_run(false);
        with_rewind[r] = timed_run(true);
        looked_at[r] = timed_run(false, true);
        if (!start_program(quiet, false))
            return 1;
        quiet_fps[r] = timed_run(false);
    }
    std::sort(fps.begin(), fps.end());
    std::sort(with_rewind.begin(), with_rewind.end());
    std::sort(looked_at.begin(), looked_at.end());
    std::sort(quiet_fps.begin(), quiet_fps.end());
    const double median = fps[runs / 2], rewinding = with_rewind[runs / 2];
    std::printf("machine: %.0f frames/s, %.0f times real time (%d runs, min %.0f max %.0f)\n", median,
                median / 50, runs, fps.front(), fps.back());
    std::printf("machine with rewind: %.0f frames/s, %.1f%% slower, ring of %d snapshots in %.1f MB\n",
                rewinding, 100 * (1 - rewinding / median), rewind_depth(),
                static_cast<double>(rewind_memory()) / (1 << 20));
    std::printf("machine busy frame: %.2f of a quiet frame (best runs %.0f and %.0f frames/s; goal 0.90 or more)\n",
                fps.back() / quiet_fps.back(), fps.back(), quiet_fps.back());
    std::printf("machine busy frame, its picture decoded every frame: %.2f of a quiet frame (best run %.0f frames/s)\n",
                looked_at.back() / quiet_fps.back(), looked_at.back());

    // The debugger's cost, on the busy program: an execution breakpoint, then
    // a store watchpoint too, that the program never meets, so every instruction
    // is checked and none stops.
    if (!start_program(busy, true))
        return 1;
    for (const char* line : {"x 0000", "w 9FFF"}) {
        Breakpoint point;
        std::string error, note;
        if (!parse_point(line, point, error, note) || !add_point(point)) {
            std::fprintf(stderr, "machine_bench: FAILED: point %s: %s\n", line, error.c_str());
            return 1;
        }
        std::array<double, runs> checked;
        for (int r = 0; r < runs; ++r)
            checked[r] = timed_run(false);
        std::sort(checked.begin(), checked.end());
        const double with_points = checked[runs / 2];
        std::printf("machine with %s: %.0f frames/s, %.0f times real time, %.1f times slower\n",
                    breakpoints.count == 1 ? "a breakpoint" : "a breakpoint and a watchpoint", with_points,
                    with_points / 50, median / with_points);
    }
    return 0;
}
