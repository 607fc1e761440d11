#pragma once
// The tape recorder: the monitor's bit-reading routine at 0xF3FD is replaced
// by a trap whose service serves the bits of a K7 image.

// The service of trap opcode 0x02; acts only when PC = 0xF3FE.
void cassette_read_bit();
