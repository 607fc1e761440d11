#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host.h"

// The key is waited for in non-canonical mode and left in the terminal's
// input queue: select() reports it without reading it.
void wait_terminal_key()
{
    if (!isatty(STDIN_FILENO))
        return;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(STDIN_FILENO, &set);
    while (select(STDIN_FILENO + 1, &set, nullptr, nullptr, nullptr) < 0) {
        FD_ZERO(&set);
        FD_SET(STDIN_FILENO, &set);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
