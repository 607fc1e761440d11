#pragma once
// The instruction trace (--trace FILE, the console's f): one line per
// instruction the machine runs in its frames,
//   frame cycle PC bytes mnemonic operand registers-after
// for example
//       12  4032 C003 86 41          LDA  #41         A=41 B=00 X=0000 Y=0000 U=0000 S=1FF0 DP=20 CC=....N...
// where cycle is the frame cycle the instruction started at and the operand
// is written as the debugger's listing writes it (names from the symbols). Only frames
// first_frame..last_frame are traced (--trace-frames A-B). The file stops at
// trace_size_limit bytes with a last line saying where it was cut. The
// console's own steps are not traced: they are the user's, not the program's.
#include <cstddef>
#include <string>

constexpr std::size_t trace_size_limit = std::size_t{64} << 20;

struct TraceState {
    std::FILE* file = nullptr;
    std::string path;
    long first_frame = 0, last_frame = -1;  // last -1: no end
    std::size_t written = 0;
    std::string line;  // the instruction under way
};

extern TraceState trace;

// Opens the file (replacing it); false with `error` set. Sets the debug hook.
bool start_trace(const std::string& path, std::string& error);
// Closes it, writing what is buffered; a write error is reported on the
// error stream and fails a run that would have succeeded.
void stop_trace();
bool trace_active();

void trace_before_instruction();
void trace_after_instruction();
