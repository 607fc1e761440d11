#include "core/session.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "core/options.h"
#include "memory/pages.h"
#include "platform/host.h"

long frames_run = 0;

static std::array<void (*)(), 16> exit_steps{};
static bool output_failed = false;
static int exit_step_count = 0;

void add_exit_step(void (*step)())
{
    if (exit_step_count < static_cast<int>(exit_steps.size()))
        exit_steps[exit_step_count++] = step;
}

static void dump_ram(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "mo6box: cannot write %s\n", path.c_str());
        report_output_failure();
        return;
    }
    bool written = true;
    for (cell* bank : ram_bank)
        for (std::uint32_t i = 0; i < bank_cells; ++i)
            written &= std::fputc(static_cast<int>(bank[i] & 0xFF), f) != EOF;
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "mo6box: cannot write %s\n", path.c_str());
        report_output_failure();
    }
}

void report_output_failure() { output_failed = true; }

void end_program(int status)
{
    for (int i = 0; i < exit_step_count; ++i)
        exit_steps[i]();
    if (!options.dump_ram.empty())
        dump_ram(options.dump_ram);
    std::fflush(stdout);
    host.close();
    std::exit(status == 0 && output_failed ? output_failure_status : status);
}

void frame_finished()
{
    ++frames_run;
    if (options.exit_on && (cell_at(options.exit_address) & 0xFF) == options.exit_value)
        end_program(0);
    if (options.frames >= 0 && frames_run >= options.frames)
        end_program(options.exit_on ? exit_on_timeout_status : 0);
}
