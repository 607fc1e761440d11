#pragma once
// The I/O log: every store to an address of the I/O page that no register
// answers, one line per store, to "Spy.txt" in the current directory. The
// lines are buffered: they reach the file at every frame end and at exit,
// and the file ends at spy_size_limit bytes with a line saying it was cut.
#include <cstdint>

constexpr std::uint64_t spy_size_limit = std::uint64_t{64} << 20;

// The machine's io_hooks.unhandled_store.
void log_unhandled_store(std::uint32_t address, std::uint8_t value);
// Writes the buffered lines of "Spy.txt" out.
void flush_spy_log();
// Closes "Spy.txt" if it is open; the next unhandled store creates it anew.
void close_spy_log();
