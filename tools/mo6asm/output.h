#pragma once
// Output formats of mo6asm. Each format is one writer over the assembled
// image that produces the file's bytes in memory; the tool writes files only
// once every writer has succeeded, so an error never leaves a partial or
// stale output behind.
//
// Adding a format (tapes, cartridges): write a function of the OutputWriter
// shape in a file of its own in tools/mo6asm/, declare it below, and add one
// row to output_formats in output.cpp. The row's flag becomes a command-line
// option taking the output file name, and its help text goes into --help.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "assembler.h"

struct OutputOptions {
    std::optional<std::uint32_t> base; // --base: first address of a binary image
    std::optional<std::uint32_t> size; // --size: its length in bytes
    std::uint8_t fill = 0xFF;          // --fill: bytes of the image nothing was assembled into
    std::string source;                // the source file name, for headers and listings
    std::string output;                // the file being written
};

// Fills `data` with the file's bytes; false with `error` set when the image
// cannot be written in this format.
using OutputWriter = bool (*)(const Assembly& assembly, const OutputOptions& options,
                              std::string& data, std::string& error);

struct OutputFormat {
    const char* flag;  // "--s19"
    const char* help;  // one line for --help
    OutputWriter write;
};

extern const std::span<const OutputFormat> output_formats;

// The address range a raw image covers: --base and --size, or by default
// from the lowest to the highest assembled byte. False when nothing fits.
bool image_window(const Assembly& assembly, const OutputOptions& options, std::uint32_t& base,
                  std::uint32_t& size, std::string& error);

bool write_binary(const Assembly&, const OutputOptions&, std::string& data, std::string& error);
bool write_srecords(const Assembly&, const OutputOptions&, std::string& data, std::string& error);
bool write_intel_hex(const Assembly&, const OutputOptions&, std::string& data, std::string& error);
bool write_listing(const Assembly&, const OutputOptions&, std::string& data, std::string& error);
// media_writers.cpp
bool write_k7(const Assembly&, const OutputOptions&, std::string& data, std::string& error);
bool write_m5(const Assembly&, const OutputOptions&, std::string& data, std::string& error);
// symbol_writer.cpp
bool write_symbols(const Assembly&, const OutputOptions&, std::string& data, std::string& error);

// One Intel HEX record: type, address, data; the count and checksum are
// computed.
std::string intel_hex_record(std::uint8_t type, std::uint16_t address, const std::uint8_t* data, std::size_t length);
// One Motorola S-record: type digit, address (2 bytes), data; the count and
// checksum are computed.
std::string srecord(char type, std::uint16_t address, const std::uint8_t* data, std::size_t length);
