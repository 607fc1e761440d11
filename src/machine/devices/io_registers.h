#pragma once
// The I/O page (0xA000..0xAFFF). Every emulated register keeps its read-back
// value in its own io_page cell, so processor reads are plain cell reads; only
// 0xA7DA (palette data) has a read side effect: it writes the byte back, which
// leaves the colour as it was and moves the palette pointer on.
//
// Two 6821 PIAs sit here. In each, bit 2 of a control register chooses what
// its port address reaches: 1 the output register, 0 the data direction
// register; a write to the output register changes only the bits whose
// direction bit is 1, and bits 6..7 of a control register (the interrupt
// flags, never raised on this machine) are not writable.
//   - system PIA, 0xA7C0..0xA7C3. Port A: bit 0 picks the screen plane seen at
//     0x0000, bit 5 the monitor bank and half of the cartridge selection.
//     Port B: bit 0 the buzzer, bits 1..6 a key of the keyboard matrix, bit 7
//     the state of that key.
//   - game PIA, 0xA7CC..0xA7CF. Port A: joystick directions and the mouse
//     buttons; port B: the 6-bit sound converter (bits 0..5), fire buttons.
// The video gate array answers at 0xA7DA..0xA7E7: palette data and pointer,
// display mode (0xA7DC), system register (0xA7DD: border, cartridge area,
// displayed screen bank), RAM window bank (0xA7E5) and the status register
// 0xA7E7, whose bits 7 and 5 are the frame loop's raster bits.
//
// A store to any other address of the page changes nothing and goes out
// through io_hooks, which the program fills in with its I/O log.
#include <cstdint>

struct Pia {
    std::uint8_t ORA, DDRA, CRA;
    std::uint8_t ORB, DDRB, CRB;
};

// The registers' own latches; the values the processor reads are the io_page
// cells (memory/pages.h).
struct IoState {
    Pia system_pia;
    Pia game_pia;
    std::uint8_t a7cb_value;  // written, never read back
    std::uint8_t a7e6_value;
};

extern IoState io_state;

std::uint8_t io_read(std::uint32_t address);
void io_write(std::uint32_t address, std::uint8_t value);

// Start values of the register file (the I/O cells themselves are set by the
// allocation step).
void reset_io_registers();

// A store to an address of the I/O page that no register answers, made by
// the instruction at cpu_state.PC. Unset, nothing is done.
struct IoHooks {
    void (*unhandled_store)(std::uint32_t address, std::uint8_t value);
};
extern IoHooks io_hooks;
