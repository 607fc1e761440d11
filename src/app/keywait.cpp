#include <termios.h>
#include <unistd.h>

#include "app/host.h"

// Only the foreground job of a terminal asks for the key: a start from a
// desktop, a pipe or the background (`mo6box &`) goes straight on. The test
// reads the terminal's foreground group, which never stops the program; no
// terminal mode is changed and nothing is read from it.
bool started_in_foreground_terminal()
{
    if (!isatty(STDIN_FILENO))
        return false;
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground != -1 && foreground == getpgrp();
}
