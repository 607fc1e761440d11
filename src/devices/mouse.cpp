#include "devices/mouse.h"

void mouse_reset() {}
void mouse_detach() {}
