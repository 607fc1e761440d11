// Runs a program on a terminal of its own, as a shell would: in the
// foreground ("fg") or as a background job ("bg", as `program &`).
//   terminal_run fg|bg SECONDS PROGRAM [ARGUMENTS...]
// A pseudo-terminal is made the controlling terminal of a new session; the
// program gets it as standard input and output. Its output is copied to ours.
// Exit status: the program's own (128 + signal when killed), 86 when the
// program was stopped (SIGTTIN or SIGTTOU from the terminal), 124 when it
// was still running after SECONDS.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr int stopped_status = 86, timeout_status = 124;

// The session leader: owns the terminal, starts the program in a process
// group of its own and, for "fg", hands that group the terminal.
[[noreturn]] static void lead_session(int slave, bool foreground, char** program, int report)
{
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0)
        _exit(120);
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        if (foreground) {
            signal(SIGTTOU, SIG_IGN);  // giving ourselves the terminal from the background
            tcsetpgrp(slave, getpgrp());
            signal(SIGTTOU, SIG_DFL);
        }
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2)
            close(slave);
        execv(program[0], program);
        _exit(121);
    }
    setpgid(child, child);
    if (write(report, &child, sizeof child) != sizeof child)
        _exit(122);
    close(report);
    int status = 0;
    while (waitpid(child, &status, WUNTRACED) < 0) {
    }
    if (WIFSTOPPED(status)) {
        std::fprintf(stderr, "terminal_run: the program was stopped by signal %d\n", WSTOPSIG(status));
        kill(-child, SIGKILL);
        waitpid(child, &status, 0);
        _exit(stopped_status);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

int main(int argc, char** argv)
{
    if (argc < 4 || (std::strcmp(argv[1], "fg") && std::strcmp(argv[1], "bg"))) {
        std::fprintf(stderr, "usage: terminal_run fg|bg SECONDS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const bool foreground = !std::strcmp(argv[1], "fg");
    const double seconds = std::atof(argv[2]);
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::perror("terminal_run: openpty");
        return 2;
    }
    int report[2];
    if (pipe(report) != 0)
        return 2;
    const pid_t leader = fork();
    if (leader == 0) {
        close(master);
        close(report[0]);
        lead_session(slave, foreground, argv + 3, report[1]);
    }
    close(slave);
    close(report[1]);
    pid_t program = 0;
    if (read(report[0], &program, sizeof program) != sizeof program)
        program = 0;
    close(report[0]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    for (;;) {
        // Drained all along, so that the program never blocks on a full terminal.
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                fwrite(buffer, 1, static_cast<std::size_t>(n), stdout);
        }
        if (waitpid(leader, &status, WNOHANG) == leader)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "terminal_run: still running after %s s\n", argv[2]);
            if (program > 0)
                kill(-program, SIGKILL);  // its own group, outside every caller's
            waitpid(leader, &status, 0);
            return timeout_status;
        }
    }
    std::fflush(stdout);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
