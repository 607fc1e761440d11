/*
 * Drives the sound path from the events posted during a frame to the bytes a WAV file or the host
 * receives. Tests place events in the slots, call fill_sound_block to mix 200 of them into the
 * next block of an eight-block loop, then read that block back or pass it on through
 * write_sound_block. The mixer, the host callbacks and the WAV writer's limit are global state, so
 * the fixture resets the mixer and a test that changes something else puts it back where later
 * tests depend on it. Expected levels are worked out by hand from the sums the mixer keeps for its
 * two channels.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <thread>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "cpu/cpu_state.h"
#include "devices/sound.h"
#include "app/wav_writer.h"
#include "app/host.h"
#include "support.h"
#include "app/frame_loop.h"
#include "app/sound_output.h"
#include "app/sound_voice.h"

namespace
{

// The mixer state is global and outlives each test object, so every test starts from a reset one
// with sound on. TearDown runs even after a fatal ASSERT, so sound does not stay on for the tests
// that follow.
struct Sound : ::testing::Test {
    void SetUp() override
    {
        fresh_machine();
        reset_sound();
        sound_on = true;
    }
    void TearDown() override { sound_on = false; }
};

// The samples of the block just written.
std::vector<int> last_block()
{
    // fill_sound_block leaves write_block on the block it has filled, not on the next one: after a
    // reset and one fill this copies samples 200 to 399.
    const auto* p = &sound.samples[static_cast<std::size_t>(sound.write_block) * block_samples];
    return std::vector<int>(p, p + block_samples);
}

// A reset leaves converter value 1 in the slots, which counts as an event in each of them. Tests
// that want a single event must empty the slots first.
void clear_events()
{
    sound.events.fill(empty_event);
}

// The output is (buzzer sum + converter sum) >> 2. The converter rests at 31, so its two samples
// give 62; a high buzzer adds 31 per sample until eight are summed. Sample 0 is (31 + 62) >> 2 =
// 23, and from sample 7 on it is (248 + 62) >> 2 = 77.
TEST_F(Sound, BuzzerStepThroughTheEightSampleSum)
{
    clear_events();
    // Starts the converter as already idle, so that it contributes its resting 62 from the first
    // sample and only the buzzer moves.
    sound.converter_idle = 200;
    sound.events[0] = buzzer_high_event;
    fill_sound_block();
    const std::vector<int> first = last_block();
    EXPECT_EQ(first[0], 23);
    for (int s = 1; s < 7; ++s)
        EXPECT_EQ(first[s], (31 * (s + 1) + 62) >> 2) << s;
    for (int s = 7; s < 200; ++s)
        ASSERT_EQ(first[s], 77) << s;
    // No new event for 200 samples puts the buzzer at its resting sum of 120 at once, with no
    // ramp: (120 + 62) >> 2 = 45.
    fill_sound_block();
    for (int s : last_block())
        ASSERT_EQ(s, 45);  // from the 201st sample after the event
}

// The buzzer is held at its resting 120 while the converter takes the value 63. Its sum covers two
// samples: first (120 + 63) >> 2 = 45, then (120 + 126) >> 2 = 61.
TEST_F(Sound, ConverterStepThroughTheTwoSampleSum)
{
    clear_events();
    sound.buzzer_idle = 200;
    sound.events[0] = 0x80 | 0x3F;
    fill_sound_block();
    const std::vector<int> first = last_block();
    EXPECT_EQ(first[0], 45);
    for (int s = 1; s < 200; ++s)
        ASSERT_EQ(first[s], 61) << s;
    fill_sound_block();
    for (int s : last_block())
        ASSERT_EQ(s, (120 + 62) >> 2);
}

TEST_F(Sound, FirstFrameAfterStartMixesEverySlotAsConverterValueOne)
{
    EXPECT_EQ(sound.events[0], 1u);
    fill_sound_block();
    EXPECT_EQ(sound.write_block, 1);
    for (int s : last_block())
        ASSERT_EQ(s, 0);  // (0 buzzer + 1 + 1) >> 2
    EXPECT_EQ(sound.converter_level, 1);
    // The slots are now empty and the buzzer has gone idle, but the converter's last event was in
    // slot 199 of the block before. It therefore holds 1 for 199 more samples, giving 30, and
    // rests only at the last one, where the level jumps to 45.
    fill_sound_block();
    const std::vector<int> second = last_block();
    for (int s = 0; s < 199; ++s)
        ASSERT_EQ(second[s], (120 + 2) >> 2) << s;
    EXPECT_EQ(second[199], 45);
}

// One fill consumes slots 0 to 199 even with sound off, so old events are not heard when sound
// returns. Slot 200 lies beyond the block and keeps its event, and the buzzer level shows that the
// emptied events were not applied.
TEST_F(Sound, SoundOffWritesSilentBlocksAndEmptiesTheSlots)
{
    sound_on = false;
    sound.events.fill(buzzer_high_event);
    fill_sound_block();
    for (int s : last_block())
        ASSERT_EQ(s, 0);
    EXPECT_EQ(sound.events[199], empty_event);
    EXPECT_EQ(sound.events[200], buzzer_high_event);
    EXPECT_EQ(sound.buzzer_level, 0);
    EXPECT_EQ(sound.samples[0], 0x7F);  // other blocks untouched
}

TEST_F(Sound, EventsLandInTheirHundredCycleSlotAndTheLastWriteWins)
{
    clear_events();
    // Two writes fall in each slot, low at its start and high 50 cycles later, so a slot that kept
    // its first write would show low.
    for (std::uint32_t t = 0; t < 19968; t += 50) {
        frame_cycles = t;
        post_sound_event((t / 50) & 1 ? buzzer_high_event : buzzer_low_event);
    }
    for (int slot = 0; slot < 200; ++slot)
        ASSERT_EQ(sound.events[slot], buzzer_high_event) << slot;
    // 25050 / 100 is slot 250, one past the last slot, 249, so the event lands in slot 0.
    frame_cycles = 25050;  // an overshoot past the frame wraps round the slots
    post_sound_event(0x85);
    EXPECT_EQ(sound.events[0], 0x85u);
}

// At namespace scope because the host callbacks that append to it capture nothing.
std::vector<int> positions;

// The position is (write_block + 4) % 8 * 200. After four fills the writer is on block 4, giving
// 0; after eight it is back on block 0, giving 800. With sound off the voice is not moved at all.
TEST_F(Sound, VoiceIsPutFourBlocksBehindEveryFourthFrame)
{
    positions.clear();
    host.sound_position = [](int p) { positions.push_back(p); };
    for (int frame = 0; frame < 16; ++frame) {
        fill_sound_block();
        sync_sound_voice();
    }
    EXPECT_EQ(positions, (std::vector<int>{0, 800, 0, 800}));
    sound_on = false;
    positions.clear();
    for (int frame = 0; frame < 8; ++frame) {
        fill_sound_block();
        sync_sound_voice();
    }
    EXPECT_TRUE(positions.empty());
}

unsigned rested = 0;

TEST_F(Sound, SilenceFillsTheLoopWithTheMiddleAndPauses)
{
    rested = 0;
    host.rest = [](unsigned ms) { rested += ms; };
    // The loop, the slots and the pause are treated alike with sound on and off; the two passes
    // together rest 600 ms.
    for (bool on : {true, false}) {
        sound_on = on;
        sound.samples.fill(3);
        sound.events.fill(buzzer_high_event);
        const int block = sound.write_block;
        silence_sound();
        EXPECT_EQ(sound.write_block, (block + 1) % 8);
        for (auto s : sound.samples)
            ASSERT_EQ(s, 0x7F);
        for (auto e : sound.events)
            ASSERT_EQ(e, empty_event);
    }
    EXPECT_EQ(rested, 600u);
}

TEST_F(Sound, StartWithoutDeviceStaysSilentUnlessASoundFileIsAsked)
{
    sound_on = false;
    start_sound();
    EXPECT_FALSE(sound_on);
    EXPECT_EQ(sound.samples[1599], 0x7F);
    EXPECT_EQ(sound.events[249], 1u);

    const std::string path = temp_dir() + "/out.wav";
    options.wav = path;
    start_sound();
    // Cleared before the checks, so that a failing ASSERT cannot leave a later start_sound
    // recording to this file.
    options.wav.clear();
    EXPECT_TRUE(sound_on);
    for (int i = 0; i < 3; ++i) {
        fill_sound_block();
        write_sound_block();
    }
    close_wav();
    const std::string wav = read_file(path);
    ASSERT_EQ(wav.size(), 44u + 600u);
    // Reads a little-endian word. The casts keep bytes above 0x7F from being sign-extended where
    // char is signed. At offsets 20 and 32 one word spans two 16-bit fields, the first in its low
    // half.
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(
            static_cast<unsigned char>(wav[at]) | static_cast<unsigned char>(wav[at + 1]) << 8 |
            static_cast<unsigned char>(wav[at + 2]) << 16 | static_cast<unsigned char>(wav[at + 3]) << 24);
    };
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(4), 36u + 600u);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u32(20), 0x00010001u);  // PCM, mono
    EXPECT_EQ(u32(24), 10000u);
    EXPECT_EQ(u32(28), 10000u);
    EXPECT_EQ(u32(32), 0x00080001u);  // one byte a frame, 8 bits
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(u32(40), 600u);
    for (int s = 0; s < 200; ++s)
        ASSERT_EQ(wav[44 + s], 0) << s;  // the first block after start
}

// The header on disk is brought up to date during the run, not only at close: after 60 blocks it
// counts 50, which is 10000 samples or one second at this rate. A reader of a cut-off file thus
// misses only the tail.
TEST_F(Sound, WavHeaderKeepsUpWhileTheRunGoesOn)
{
    const std::string path = temp_dir() + "/run.wav";
    ASSERT_TRUE(open_wav(path.c_str(), sound_rate));
    const std::array<std::uint8_t, 200> block{};
    for (int i = 0; i < 60; ++i)
        write_wav_block(block.data(), 200);
    // Flushes every open output stream, so that read_file sees samples still held in the stdio
    // buffer.
    std::fflush(nullptr);
    const std::string wav = read_file(path);  // as a run cut short leaves it
    ASSERT_GE(wav.size(), 44u);
    const auto data_size = static_cast<std::uint32_t>(static_cast<unsigned char>(wav[40]) |
                                                      static_cast<unsigned char>(wav[41]) << 8 |
                                                      static_cast<unsigned char>(wav[42]) << 16);
    EXPECT_EQ(data_size, 50u * 200u);
    close_wav();
    EXPECT_EQ(read_file(path).size(), 44u + 60u * 200u);
}

// The header's 32-bit sizes end the format: the writer stops there with a
// valid header and reports the run as failed. The limit is lowered for the
// test; the real one is reached after some 119 hours of sound.
TEST_F(Sound, WavStopsAtTheFormatsLimitWithAValidHeader)
{
    const std::string path = temp_dir() + "/long.wav";
    wav_sample_limit = 1000;
    ASSERT_TRUE(open_wav(path.c_str(), sound_rate));
    std::array<std::uint8_t, 200> block{};
    block.fill(0x33);
    testing::internal::CaptureStderr();
    // Eight blocks offer 1600 samples against a limit of 1000: five fit, and the other three must
    // add neither samples nor further messages.
    for (int i = 0; i < 8; ++i)
        write_wav_block(block.data(), 200);
    close_wav();
    const std::string said = testing::internal::GetCapturedStderr();
    // Restored before the first ASSERT, which would otherwise leave the test with the limit still
    // lowered.
    wav_sample_limit = wav_format_limit;
    const std::string wav = read_file(path);
    ASSERT_EQ(wav.size(), 44u + 1000u);
    auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at]) |
                                          static_cast<unsigned char>(wav[at + 1]) << 8 |
                                          static_cast<unsigned char>(wav[at + 2]) << 16 |
                                          static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 3])) << 24);
    };
    EXPECT_EQ(le32(4), 36u + 1000u);
    EXPECT_EQ(le32(40), 1000u);
    EXPECT_EQ(said, "mo6box: " + path + ": a WAV file holds at most 1000 samples; the recording stops there\n");
    EXPECT_TRUE(output_failure_reported());
}

// A FIFO (a player reading the sound as it comes) cannot be rewound: the
// header goes out once, and the sizes stay as they were first written
// instead of fresh headers landing in the middle of the samples.
TEST_F(Sound, WavToAPipeIsOneHeaderThenTheSamples)
{
    const std::string path = temp_dir() + "/player";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::string heard;
    // Opening a FIFO blocks until its other end is opened too, so the reader needs its own thread.
    // It reads until the writer closes.
    std::thread player([&] {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (!in)
            return;
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
            heard.append(chunk, n);
        std::fclose(in);
    });
    const bool opened = open_wav(path.c_str(), sound_rate);
    // If open_wav failed, the player may still be blocked in its fopen. Opening and closing the
    // write end lets it run to end of file; it must be joined before the ASSERT returns, since
    // destroying a joinable std::thread terminates the program.
    if (!opened) {
        if (std::FILE* unblock = std::fopen(path.c_str(), "wb"))
            std::fclose(unblock);
        player.join();
    }
    ASSERT_TRUE(opened);
    std::array<std::uint8_t, 200> block{};
    block.fill(0x55);
    // More than the 50 blocks after which a regular file's header is refreshed, so a header
    // repeated in the stream would show up among the 0x55 samples.
    for (int i = 0; i < 120; ++i)
        write_wav_block(block.data(), 200);
    close_wav();
    // The join also makes heard, filled by the other thread, ready to read here.
    player.join();
    ASSERT_EQ(heard.size(), 44u + 120u * 200u);
    EXPECT_EQ(heard.substr(0, 4), "RIFF");
    EXPECT_EQ(heard.substr(40, 4), std::string(4, '\xFF'));  // data: until the stream ends
    EXPECT_EQ(heard.find_first_not_of('\x55', 44), std::string::npos);
}

}  // namespace

// The level the hosts play: the mixer's rest is silence, the gain spreads
// the firmware's range, louder mixes saturate instead of wrapping round,
// the loop's silent fill and volume 0 are silence.
TEST(SoundOutput, LevelsThroughGainAndVolume)
{
    struct Row {
        int mixed, volume, played;
    };
    // Played is 128 + (mixed - 45) * 4 * volume / 100, held to 0..255: 15 at volume 50 gives 128 -
    // 60 = 68. The mixer's highest level is (248 + 126) >> 2 = 93; the larger values 0x7F and 255
    // play as silence instead of saturating.
    const Row rows[] = {
        {45, 100, 128},   // both channels idle
        {15, 100, 8},     // the buzzer's idle low, the firmware's lowest
        {62, 100, 196},   // its highest
        {0, 100, 0},      // -180 saturates (wrapping would give 76)
        {93, 100, 255},   // +192 saturates (wrapping would give 64)
        {15, 50, 68},
        {61, 50, 160},
        {93, 0, 128},
        {0, 0, 128},
        {0x7F, 100, 128}, // the fill before a menu: never a mixed level
        {255, 100, 128},
    };
    for (const Row& r : rows)
        EXPECT_EQ(output_sample(static_cast<std::uint8_t>(r.mixed), r.volume), r.played)
            << r.mixed << " at volume " << r.volume;
}

std::vector<std::pair<int, int>> changed;

// Covers the change from paced to unpaced frames and back. Muting is reported to the host once,
// not on each of the eight frames, and the return to pacing sends the whole loop again because the
// host still holds silence.
TEST_F(Sound, HostLoopTakesEachBlockAndIsSilentWhileFramesAreNotPaced)
{
    changed.clear();
    positions.clear();
    host.sound_changed = [](int first, int count) { changed.emplace_back(first, count); };
    host.sound_position = [](int p) { positions.push_back(p); };
    frame_pacing = true;
    sound_output = SoundOutput{};
    fill_sound_block();
    write_sound_block();
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{sound.write_block * block_samples, block_samples}}));

    // Unpaced: the whole loop once, as silence, and the voice left alone.
    frame_pacing = false;
    changed.clear();
    for (int frame = 0; frame < 8; ++frame) {
        fill_sound_block();
        write_sound_block();
        sync_sound_voice();
    }
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{0, sound_length}}));
    EXPECT_TRUE(positions.empty());
    std::array<std::uint8_t, sound_length> out{};
    output_samples(sound.samples.data(), out.data(), sound_length);
    for (auto s : out)
        ASSERT_EQ(s, 128);

    // Paced again: the loop anew, the voice four blocks behind the writer.
    frame_pacing = true;
    changed.clear();
    fill_sound_block();
    write_sound_block();
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{0, sound_length}}));
    // write_sound_block places the voice itself here, without waiting for sync_sound_voice. Ten
    // fills since the reset leave the writer on block 2, so the position is 6 * 200 = 1200.
    EXPECT_EQ(positions, (std::vector<int>{((sound.write_block + 4) % sound_blocks) * block_samples}));
    EXPECT_FALSE(sound_output.muted);

    // Sound off plays silence, not the mixer's 0s.
    sound_on = false;
    fill_sound_block();
    // Overwrites the 128s of the earlier call, which would otherwise satisfy the check below.
    out.fill(1);
    output_samples(sound.samples.data(), out.data(), sound_length);
    for (auto s : out)
        ASSERT_EQ(s, 128);
    use_null_host();
}

// The volume is applied when samples are output, not when they are mixed, so a change affects
// blocks already in the loop and the host is told to take all of it again.
TEST_F(Sound, VolumeIsBroughtIntoRangeAndTakenByTheWholeLoop)
{
    changed.clear();
    host.sound_changed = [](int first, int count) { changed.emplace_back(first, count); };
    for (auto [asked, kept] : {std::pair{-5, 0}, {250, 100}, {60, 60}}) {
        set_sound_volume(asked);
        EXPECT_EQ(sound_output.volume, kept) << asked;
    }
    EXPECT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed.back(), (std::pair<int, int>{0, sound_length}));
    sound_output = SoundOutput{};
    use_null_host();
}
