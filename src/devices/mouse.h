#pragma once
// The mouse buttons on the game PIA's port A (bit 0 left, bit 1 right).
void mouse_reset();
void mouse_detach();
