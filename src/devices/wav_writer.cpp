#include "devices/wav_writer.h"

#include <cstdio>
#include <string>

#include "core/session.h"
#include "devices/sound.h"

static std::FILE* wav_file = nullptr;
static std::uint32_t wav_samples = 0;
static int blocks_since_update = 0;
static std::string wav_path;
static bool wav_failed = false;  // a block could not be written: the file is short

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

// RIFF header of a PCM file holding `samples` 8-bit mono samples, written
// over the start of the file. A pipe or FIFO cannot go back: it keeps the
// header it was opened with, whose sizes say "until the end of the stream",
// rather than taking fresh headers amid the samples.
static bool wav_streaming = false;

static void write_header(bool rewind)
{
    if (rewind && (wav_streaming || std::fseek(wav_file, 0, SEEK_SET) != 0))
        return;
    std::uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                          ' ', 16,  0,   0,   0, 1, 0,   1,   0,   0,   0,   0,   0,   0,   0,
                          0,   0,   1,   0,   8, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
    put32(h + 4, wav_streaming ? 0xFFFFFFFFu : 36 + wav_samples);
    put32(h + 24, sound_rate);
    put32(h + 28, sound_rate);  // bytes per second: one byte per sample
    put32(h + 40, wav_streaming ? 0xFFFFFFFFu : wav_samples);
    std::fwrite(h, 1, sizeof h, wav_file);
    if (rewind)
        std::fseek(wav_file, 0, SEEK_END);
}

bool open_wav(const char* path)
{
    close_wav();
    wav_file = std::fopen(path, "wb");
    if (!wav_file) {
        std::fprintf(stderr, "mo6box: cannot write %s\n", path);
        return false;
    }
    wav_path = path;
    wav_failed = false;
    wav_samples = 0;
    blocks_since_update = 0;
    wav_streaming = std::fseek(wav_file, 0, SEEK_SET) != 0;
    write_header(false);
    static bool registered = false;
    if (!registered) {
        add_exit_step(close_wav);
        registered = true;
    }
    return true;
}

void write_wav_block(const std::uint8_t* samples, int count)
{
    if (!wav_file)
        return;
    if (std::fwrite(samples, 1, static_cast<std::size_t>(count), wav_file) == static_cast<std::size_t>(count))
        wav_samples += static_cast<std::uint32_t>(count);
    else
        wav_failed = true;
    // Keep the file playable if the run is cut short.
    if (++blocks_since_update == 50) {
        blocks_since_update = 0;
        write_header(true);
    }
}

void close_wav()
{
    if (!wav_file)
        return;
    write_header(true);
    if (std::fclose(wav_file) != 0 || wav_failed) {
        std::fprintf(stderr, "mo6box: cannot write %s\n", wav_path.c_str());
        report_output_failure();
    }
    wav_file = nullptr;
}
