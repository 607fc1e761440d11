#include "app/wav_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/files.h"
#include "app/output_file.h"
#include "app/session.h"

std::uint32_t wav_sample_limit = wav_format_limit;

// Written with write(2), never through a stdio buffer: after a failure the
// samples that reached the file are known to the byte, and the header can
// be made to count exactly those.
static std::FILE* wav_file = nullptr;
static std::uint32_t wav_rate = 0;
static std::uint32_t wav_samples = 0;
static int blocks_since_update = 0;
static std::string wav_path;

static void put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

static void put32(std::uint8_t* p, std::uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

// A pipe or FIFO cannot go back: it keeps the header it was opened with,
// whose sizes say "until the end of the stream", rather than taking fresh
// headers amid the samples.
static bool wav_streaming = false;

// RIFF header of a PCM file holding wav_samples 8-bit mono samples.
static void make_header(std::uint8_t (&h)[wav_header_bytes])
{
    static constexpr std::uint8_t blank[wav_header_bytes] = {
        'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0,
        1,   0,   0,   0,   0, 0, 0, 0, 0,   0,   1,   0,   8,   0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
    std::memcpy(h, blank, sizeof h);
    put32(h + 4, wav_streaming ? 0xFFFFFFFFu : wav_header_bytes - 8 + wav_samples);
    put32(h + 24, wav_rate);
    put32(h + 28, wav_rate);  // bytes per second: one byte per sample
    put32(h + 40, wav_streaming ? 0xFFFFFFFFu : wav_samples);
}

// Appends n bytes; the count that reached the file, with errno set when it
// is short.
static std::size_t append(const std::uint8_t* bytes, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t k = ::write(fileno(wav_file), bytes + done, n - done);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0) {
            if (k == 0)
                errno = ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(k);
    }
    return done;
}

// The header over the start of the file, in place: the bytes it overwrites
// are already on the disk, so a full disk does not refuse it.
static bool update_header()
{
    if (wav_streaming)
        return true;
    std::uint8_t h[wav_header_bytes];
    make_header(h);
    return ::pwrite(fileno(wav_file), h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
}

// The recording ends at its first failure: one message, the header made to
// count the samples the file holds, the file closed, the run's status 1.
static void stop_recording(const std::string& why)
{
    std::fprintf(stderr, "mo6box: %s\n", why.c_str());
    report_output_failure();
    update_header();
    std::fclose(wav_file);
    wav_file = nullptr;
}

static void write_failed(int error) { stop_recording("cannot write " + file_error(wav_path, error)); }

bool open_wav(const char* path, std::uint32_t rate)
{
    close_wav();
    wav_rate = rate;
    wav_file = open_output_directly(path);
    if (!wav_file) {
        if (errno != EINTR || stop_signal() == 0)
            std::fprintf(stderr, "mo6box: cannot write %s\n", file_error(path, errno).c_str());
        return false;
    }
    wav_path = path;
    wav_samples = 0;
    blocks_since_update = 0;
    wav_streaming = ::lseek(fileno(wav_file), 0, SEEK_SET) != 0;
    static bool registered = false;
    if (!registered) {
        add_exit_step(close_wav);
        registered = true;
    }
    std::uint8_t h[wav_header_bytes];
    make_header(h);
    if (append(h, sizeof h) != sizeof h) {
        // Not even a header: nothing of a recording to keep.
        const int error = errno;
        std::fprintf(stderr, "mo6box: cannot write %s\n", file_error(wav_path, error).c_str());
        report_output_failure();
        std::fclose(wav_file);
        wav_file = nullptr;
    }
    return true;
}

void write_wav_block(const std::uint8_t* samples, int count)
{
    if (!wav_file)
        return;
    const std::uint32_t room = wav_sample_limit - wav_samples;
    const std::uint32_t n = static_cast<std::uint32_t>(count) < room ? static_cast<std::uint32_t>(count) : room;
    const std::size_t written = append(samples, n);
    wav_samples += static_cast<std::uint32_t>(written);
    if (written < n)
        return write_failed(errno);
    if (n < static_cast<std::uint32_t>(count)) {
        if (!update_header())
            return write_failed(errno);
        return stop_recording(wav_path + ": a WAV file holds at most " + std::to_string(wav_sample_limit) +
                              " samples; the recording stops there");
    }
    // Keep the file playable if the run is cut short.
    if (++blocks_since_update == 50) {
        blocks_since_update = 0;
        if (!update_header())
            write_failed(errno);
    }
}

void close_wav()
{
    if (!wav_file)
        return;
    if (!update_header())
        return write_failed(errno);
    if (std::fclose(wav_file) != 0) {
        std::fprintf(stderr, "mo6box: cannot write %s\n", file_error(wav_path, errno).c_str());
        report_output_failure();
    }
    wav_file = nullptr;
}
