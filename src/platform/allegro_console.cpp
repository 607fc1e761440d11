// Drawing of the debugger's console cells in the window.
#include "platform/allegro_window.h"
#include "platform/console.h"

void draw_console(BITMAP*, int, int, int) {}
