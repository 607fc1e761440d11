#include "devices/cassette.h"

#include <utility>

#include "cpu/cpu_state.h"
#include "memory/pages.h"

TapeState tape;
std::uint32_t media_changes = 0;
std::uint32_t tape_bits_read = 0;

// The monitor routine's entry (0xF3FD) plus the trap opcode's own byte.
constexpr std::uint32_t trap_return = 0xF3FE;
constexpr std::uint32_t assembled_byte = 0x2045;

void cassette_read_bit()
{
    if (cpu_state.PC != trap_return)
        return;
    if (tape.inserted)
        ++tape_bits_read;
    if (tape.bit_mask == 0) {
        // An exhausted tape (or none) reads as 0xFF for ever: the ROM sees
        // an endless run of 1-bits, as from a blank stretch of leader.
        const bool more = tape.inserted && tape.position < tape.image.size();
        tape.current_byte = more ? tape.image[tape.position++] : 0xFF;
        tape.bit_mask = 0x80;
    }
    const std::uint8_t b = static_cast<std::uint8_t>(cell_at(assembled_byte));
    const bool one = tape.current_byte & tape.bit_mask;
    cpu_state.A = one ? 0xFF : 0x00;
    store_byte(assembled_byte, static_cast<std::uint8_t>(b << 1 | (one ? 1 : 0)));
    tape.bit_mask >>= 1;
}

void close_tape()
{
    if (tape.inserted)
        ++media_changes;
    tape.inserted = false;
    tape.image = {};
    tape.name.clear();
    tape.position = 0;
}

// A tape starts at a byte boundary: the bits left of the previous tape's
// byte belong to that tape, not to the one the user just put in.
static void restart_bits()
{
    tape.bit_mask = 0;
    tape.current_byte = 0;
}

void eject_tape()
{
    close_tape();
    restart_bits();
}

void insert_tape_image(std::vector<std::uint8_t> image, std::string name)
{
    eject_tape();
    tape.image = std::move(image);
    tape.name = std::move(name);
    tape.inserted = true;
    ++media_changes;
}

void rewind_tape()
{
    if (!tape.inserted)
        return;
    tape.position = 0;
    restart_bits();
}
