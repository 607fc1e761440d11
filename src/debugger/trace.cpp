#include "debugger/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/output_file.h"
#include "app/session.h"
#include "cpu/cpu_state.h"
#include "debugger/breakpoints.h"
#include "debugger/disassembler.h"
#include "memory/pages.h"

TraceState trace;

bool trace_active() { return trace.file != nullptr; }

bool start_trace(const std::string& path, std::string& error)
{
    stop_trace();
    std::FILE* f = open_output_directly(path);
    if (!f) {
        error = path + ": " + output_error_text(errno);
        return false;
    }
    trace.file = f;
    trace.path = path;
    trace.written = 0;
    update_debug_hook();
    return true;
}

static void trace_failed(int error)
{
    std::fprintf(stderr, "mo6box: cannot write %s: %s\n", trace.path.c_str(), std::strerror(error));
    report_output_failure();
}

void stop_trace()
{
    if (!trace.file)
        return;
    const bool failed = std::ferror(trace.file);
    const int error = errno;
    if (std::fclose(trace.file) != 0 || failed)
        trace_failed(failed ? error : errno);
    trace.file = nullptr;
    update_debug_hook();
}

static bool in_frames()
{
    return frames_run >= trace.first_frame && (trace.last_frame < 0 || frames_run <= trace.last_frame);
}

void trace_before_instruction()
{
    trace.line.clear();
    if (!trace.file || !in_frames())
        return;
    // The listing's line without its address and opcode columns: the
    // trace gives the address and every byte of the instruction itself.
    const std::uint16_t pc = static_cast<std::uint16_t>(cpu_state.PC);
    const std::uint16_t end = instruction_end(pc);
    char bytes[16] = "";
    int n = 0;
    for (std::uint16_t at = pc; at != end && n < 15; ++at)
        n += std::snprintf(bytes + n, sizeof bytes - n, n ? " %02X" : "%02X", cell_at(at) & 0xFF);
    char head[64];
    std::snprintf(head, sizeof head, "%6ld %5u %04X %-14s ", frames_run, frame_cycles, pc, bytes);
    trace.line = head;
    const std::string listing = disassemble_text(pc);
    trace.line += listing.size() > 11 ? listing.substr(11) : listing;
}

void trace_after_instruction()
{
    if (!trace.file)
        return;
    if (trace.last_frame >= 0 && frames_run > trace.last_frame)
        return stop_trace();
    if (trace.line.empty())
        return;
    pack_cc();
    char flags[9];
    for (int bit = 7; bit >= 0; --bit)
        flags[7 - bit] = (cpu_state.CC >> bit & 1) ? "CVZNIHFE"[bit] : '.';
    flags[8] = 0;
    const CpuState& c = cpu_state;
    char regs[96];
    std::snprintf(regs, sizeof regs, "A=%02X B=%02X X=%04X Y=%04X U=%04X S=%04X DP=%02X CC=%s\n", c.A, c.B, c.X,
                  c.Y, c.U, c.S, c.DP, flags);
    if (trace.line.size() < 56)
        trace.line.resize(56, ' ');
    else
        trace.line += ' ';
    trace.line += regs;
    char cut[96];
    const int cut_length = std::snprintf(cut, sizeof cut, "trace cut at %zu MB: frame %ld cycle %u\n",
                                         trace_size_limit >> 20, frames_run, frame_cycles);
    if (trace.written + trace.line.size() + static_cast<std::size_t>(cut_length) > trace_size_limit) {
        std::fputs(cut, trace.file);
        return stop_trace();
    }
    if (std::fwrite(trace.line.data(), 1, trace.line.size(), trace.file) != trace.line.size()) {
        trace_failed(errno);
        std::fclose(trace.file);
        trace.file = nullptr;
        return update_debug_hook();
    }
    trace.written += trace.line.size();
}
