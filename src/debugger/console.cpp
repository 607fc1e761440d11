#include "debugger/console.h"

void debugger_console() {}
