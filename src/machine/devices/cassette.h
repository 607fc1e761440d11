#pragma once
// The tape recorder. Its signal is not modelled: start-up patches the
// monitor's bit-reading routine at 0xF3FD into the trap opcode 0x02 followed
// by RTS, and the trap's service hands the routine the next bit of a K7
// image in the form the routine itself delivers it: A = 0xFF for a 1-bit and
// 0x00 for a 0-bit, the bit shifted into the byte being assembled at 0x2045.
// A K7 image is that raw bit stream, the most significant bit of each byte
// first, with no header: leaders, sync bytes and blocks are whatever the ROM
// reads and checks. Tapes are only played, never recorded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The inserted image is read whole when it goes in, so that the tape and
// its position are plain values a snapshot can carry.
struct TapeState {
    bool inserted = false;         // none at start
    std::vector<std::uint8_t> image;
    std::string name;              // the image file's base name
    std::size_t position = 0;      // the next byte of image to serve
    std::uint8_t current_byte = 0; // the tape byte whose bits are being served
    std::uint8_t bit_mask = 0;     // 0x80 .. 0x01 within it; 0: fetch the next byte
};

// Larger images are refused (EFBIG): an hour of tape is well under 1 MB.
constexpr std::size_t tape_size_limit = 16u << 20;

extern TapeState tape;

// Moves whenever a tape or a cartridge goes in or a tape comes out: what
// the machine did before belongs with another medium, and the rewind ring
// starts anew.
extern std::uint32_t media_changes;

// Moves at every bit the trap serves while a tape is in, past its end too:
// the program watches it to know when the tape is being read. It is no part
// of the machine's state (snapshots leave it out).
extern std::uint32_t tape_bits_read;

// The service of trap opcode 0x02: acts only when PC = 0xF3FE (the opcode
// came from 0xF3FD). No cycles of its own.
void cassette_read_bit();

// Takes the inserted tape out, if any: the next bit served is the next
// tape's first.
void eject_tape();
// Takes the inserted tape out, then puts image in (its file's base name
// beside it).
void insert_tape_image(std::vector<std::uint8_t> image, std::string name);
// Back to the first bit of the tape; nothing without a tape.
void rewind_tape();
void close_tape();
