#pragma once
// The debugger console (F10): registers, listing, stepping, loading.
void debugger_console();
