#pragma once
// MEMO5 cartridges: a ROM of 8 KB plugged into the cartridge area. Its image
// goes into cartridge_bank cells 0..8191, seen at 0xB000.. when the
// cartridge-area selection of the memory map shows the bank (selector 4:
// 0xB000..0xCFFF; selectors 0 and 2: the first 4 KB at 0xB000..0xBFFF).
// Cells 8192..16383 are never loaded and keep their start-up 0. Loading is the
// whole of the emulation: the processor can never write the bank.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int memo5_size = 8192;

// The image itself is cartridge_bank's first 8192 cells (memory/pages.h).
struct CartridgeState {
    bool loaded = false;  // an image went in since start
    std::string name;     // its file's base name
};

extern CartridgeState cartridge;

// Copies the first 8192 bytes of the image into cells 0..8191 (0xFF past the
// end of a short image), straight into the cells: no processor store, no
// render, no reset.
void insert_cartridge_image(const std::uint8_t* bytes, std::size_t size, std::string name);

// Takes the cartridge out: cells 0..8191 hold 0 again, as at start with no
// cartridge, and, as a load does, without a reset (a program running from
// the cartridge runs into those zeros until the user resets). Nothing
// without a cartridge.
void remove_cartridge();
