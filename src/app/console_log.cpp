#include "app/console_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/files.h"
#include "app/options.h"
#include "app/output_file.h"
#include "app/session.h"
#include "app/console.h"

// Unicode of code page 437's upper half: accented letters, box drawing,
// blocks, Greek and mathematical signs.
static constexpr char16_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The low control codes show as the PC's text screen draws them.
static constexpr char16_t cp437_low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

static void put_utf8(std::string& out, char16_t u)
{
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

std::string console_screen_text()
{
    std::string text;
    for (int row = 1; row <= console_rows; ++row) {
        int last = console_columns;
        while (last >= 1 && (console_cell(last, row).ch == ' ' || console_cell(last, row).ch == 0))
            --last;
        for (int column = 1; column <= last; ++column) {
            const std::uint8_t ch = console_cell(column, row).ch;
            put_utf8(text, ch >= 0x80 ? cp437_high[ch - 0x80] : ch < 0x20 ? cp437_low[ch] : ch == 0x7F ? 0x2302 : ch);
        }
        text += '\n';
    }
    return text;
}

static std::FILE* log_file = nullptr;
static bool log_failed = false;
static std::string last_screen;

static void log_failure(int error)
{
    std::fprintf(stderr, "mo6box: cannot write %s\n", file_error(options.console_log, error).c_str());
    log_failed = true;
    report_output_failure();
}

static void close_console_log()
{
    if (log_file && std::fclose(log_file) != 0 && !log_failed)
        log_failure(errno);
    log_file = nullptr;
}

void log_console_screen()
{
    if (options.console_log.empty() || log_failed)
        return;
    const std::string screen = console_screen_text();
    if (screen == last_screen)
        return;
    last_screen = screen;
    if (!log_file) {
        log_file = open_output_directly(options.console_log);
        if (!log_file) {
            log_failure(errno);
            return;
        }
        add_exit_step(close_console_log);
    }
    // Flushed screen by screen: a run that dies keeps what it showed.
    if (std::fwrite(screen.data(), 1, screen.size(), log_file) != screen.size() || std::fflush(log_file) != 0)
        log_failure(errno);
}
