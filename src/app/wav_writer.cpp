#include "app/wav_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/files.h"
#include "app/session.h"

std::uint32_t wav_sample_limit = wav_format_limit;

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

// The recording ends at its first failure: one message, the file closed
// (what it holds stays), the run's status 1.
static void stop_recording(const std::string& why)
{
    std::fprintf(stderr, "mo6box: %s\n", why.c_str());
    report_output_failure();
    std::fclose(wav_file);
    wav_file = nullptr;
}

static bool write_failed(int error)
{
    stop_recording("cannot write " + file_error(wav_path, error));
    return false;
}

// RIFF header of a PCM file holding wav_samples 8-bit mono samples, written
// over the start of the file when rewind is set.
static bool write_header(bool rewind)
{
    if (rewind && wav_streaming)
        return true;
    if (rewind && std::fseek(wav_file, 0, SEEK_SET) != 0)
        return write_failed(errno);
    std::uint8_t h[wav_header_bytes] = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                                        ' ', 16,  0,   0,   0, 1, 0,   1,   0,   0,   0,   0,   0,   0,   0,
                                        0,   0,   1,   0,   8, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
    put32(h + 4, wav_streaming ? 0xFFFFFFFFu : wav_header_bytes - 8 + wav_samples);
    put32(h + 24, wav_rate);
    put32(h + 28, wav_rate);  // bytes per second: one byte per sample
    put32(h + 40, wav_streaming ? 0xFFFFFFFFu : wav_samples);
    if (std::fwrite(h, 1, sizeof h, wav_file) != sizeof h)
        return write_failed(errno);
    if (rewind && std::fseek(wav_file, 0, SEEK_END) != 0)
        return write_failed(errno);
    // The header reaches the disk with the samples before it, so a run cut
    // short leaves a playable file.
    if (std::fflush(wav_file) != 0)
        return write_failed(errno);
    return true;
}

bool open_wav(const char* path, std::uint32_t rate)
{
    close_wav();
    wav_rate = rate;
    wav_file = std::fopen(path, "wb");
    if (!wav_file) {
        if (errno != EINTR || stop_signal() == 0)
            std::fprintf(stderr, "mo6box: cannot write %s\n", file_error(path, errno).c_str());
        return false;
    }
    wav_path = path;
    wav_samples = 0;
    blocks_since_update = 0;
    wav_streaming = std::fseek(wav_file, 0, SEEK_SET) != 0;
    static bool registered = false;
    if (!registered) {
        add_exit_step(close_wav);
        registered = true;
    }
    write_header(false);
    return true;
}

void write_wav_block(const std::uint8_t* samples, int count)
{
    if (!wav_file)
        return;
    const std::uint32_t room = wav_sample_limit - wav_samples;
    const std::uint32_t n = static_cast<std::uint32_t>(count) < room ? static_cast<std::uint32_t>(count) : room;
    if (std::fwrite(samples, 1, n, wav_file) != n) {
        write_failed(errno);
        return;
    }
    wav_samples += n;
    if (n < static_cast<std::uint32_t>(count)) {
        if (write_header(true))
            stop_recording(wav_path + ": a WAV file holds at most " + std::to_string(wav_sample_limit) +
                           " samples; the recording stops there");
        return;
    }
    // Keep the file playable if the run is cut short.
    if (++blocks_since_update == 50) {
        blocks_since_update = 0;
        write_header(true);
    }
}

void close_wav()
{
    if (!wav_file || !write_header(true))
        return;
    if (std::fclose(wav_file) != 0) {
        std::fprintf(stderr, "mo6box: cannot write %s\n", file_error(wav_path, errno).c_str());
        report_output_failure();
    }
    wav_file = nullptr;
}
