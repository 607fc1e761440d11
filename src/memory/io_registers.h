#pragma once
// The I/O page (0xA000..0xAFFF). Every emulated register keeps its read-back
// value in its own io_page cell, so processor reads are plain cell reads; only
// 0xA7DA (palette data) has a read side effect. Two 6821 PIAs sit here: the
// system PIA at 0xA7C0..0xA7C3 (port A: screen plane and monitor selection;
// port B: buzzer, keyboard matrix) and the game PIA at 0xA7CC..0xA7CF
// (joysticks, mouse buttons, 6-bit sound converter). The video gate array
// answers at 0xA7DA..0xA7E7.
#include <cstdint>

struct Pia {
    std::uint8_t ORA, DDRA, CRA;
    std::uint8_t ORB, DDRB, CRB;
};

extern Pia system_pia;
extern Pia game_pia;
extern std::uint8_t a7cb_value;
extern std::uint8_t a7e6_value;

std::uint8_t io_read(std::uint32_t address);
void io_write(std::uint32_t address, std::uint8_t value);

// Start values of the register file (the I/O cells themselves are set by the
// allocation step).
void reset_io_registers();
