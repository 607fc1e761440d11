// Whole runs of the program: a monitor that toggles the buzzer, heard
// through --wav; keys from a script reaching the keyboard matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support.h"

namespace
{

// Toggles port B bit 0 of the system PIA every 13 + 8 * count cycles.
Image buzzer_monitor(std::uint16_t count)
{
    return monitor_with_program(0xF000, {
                                            0x86,
                                            0x01,
                                            0xB7,
                                            0xA7,
                                            0xC1,  // DDRB := 01 (CRB selects DDRB)
                                            0x86,
                                            0x04,
                                            0xB7,
                                            0xA7,
                                            0xC3,  // CRB := 04
                                            0x4F,  // CLRA
                                            0x88,
                                            0x01,  // loop: EORA #1
                                            0xB7,
                                            0xA7,
                                            0xC1,  // STA $A7C1
                                            0x8E,
                                            static_cast<std::uint8_t>(count >> 8),
                                            static_cast<std::uint8_t>(count),  // LDX #count
                                            0x30,
                                            0x1F,  // wait: LEAX -1,X
                                            0x26,
                                            0xFC,  // BNE wait
                                            0x20,
                                            0xF2,  // BRA loop
                                        });
}

std::vector<int> wav_samples(const std::string& wav)
{
    std::vector<int> s;
    for (std::size_t i = 44; i < wav.size(); ++i)
        s.push_back(static_cast<unsigned char>(wav[i]));
    return s;
}

// Rising crossings of the middle between the extremes, per second.
double tone_frequency(const std::vector<int>& s, std::size_t from, double rate)
{
    int low = 255, high = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
        low = std::min(low, s[i]);
        high = std::max(high, s[i]);
    }
    const double middle = (low + high) / 2.0;
    long first = -1, last = -1, crossings = 0;
    for (std::size_t i = from + 1; i < s.size(); ++i)
        if (s[i - 1] < middle && s[i] >= middle) {
            if (first < 0)
                first = static_cast<long>(i);
            else
                ++crossings;
            last = static_cast<long>(i);
        }
    return crossings > 0 ? crossings * rate / static_cast<double>(last - first) : 0;
}

TEST(SoundRun, WavCarriesTheBuzzerTone)
{
    // 13 + 8 * 248 = 1997 cycles a half period: 2 x 19.97 sound slots of 100
    // cycles, a tone of 250.4 Hz at 10000 samples a second.
    const std::string dir = make_rom_dir({{"mon_0.bin", buzzer_monitor(248)}});
    const std::string wav = dir + "/out.wav";
    const RunResult r = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "50", "--wav", wav});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = read_file(wav);
    ASSERT_EQ(bytes.size(), 44u + 50u * 200u);
    const std::vector<int> s = wav_samples(bytes);
    EXPECT_NEAR(tone_frequency(s, 400, 10000.0), 10000.0 / (2 * 19.97), 2.0);
    // The buzzer's two levels through the eight-sample sum: (0 + 62) >> 2 and
    // (248 + 62) >> 2, with the converter idle.
    EXPECT_EQ(*std::min_element(s.begin() + 400, s.end()), 15);
    EXPECT_EQ(*std::max_element(s.begin() + 400, s.end()), 77);
}

TEST(SoundRun, SilentMachineGivesTheMiddleValues)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x20, 0xFE})}});
    const std::string wav = dir + "/out.wav";
    const RunResult r = run_mo6box({"--rom-dir", dir, "--headless", "--frames", "4", "--wav", wav});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int> s = wav_samples(read_file(wav));
    ASSERT_EQ(s.size(), 800u);
    EXPECT_EQ(s[0], 0);                 // the start-up slots: converter value 1
    EXPECT_EQ(s[300], (120 + 2) >> 2);  // the buzzer idle, the converter not yet
    EXPECT_EQ(s[799], (120 + 62) >> 2);
}

TEST(SoundRun, UnwritableWavIsAnError)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", monitor_with_program(0xF000, {0x20, 0xFE})}});
    const RunResult r =
        run_mo6box({"--rom-dir", dir, "--headless", "--frames", "4", "--wav", dir + "/no/such/dir/x.wav"});
    EXPECT_EQ(r.status, 1);  // as for every output that cannot be written
    EXPECT_NE(r.err.find("cannot write " + dir + "/no/such/dir/x.wav"), std::string::npos) << r.err;
}

}  // namespace

namespace
{

// Selects MO6 key 0x00 (N), waits for its line to go low, then stores 0x42
// at 0x2000.
Image key_wait_monitor()
{
    return monitor_with_program(0xF000, {
                                            0x86, 0x7E, 0xB7, 0xA7, 0xC1,  // DDRB := 7E: the key number lines
                                            0x86, 0x04, 0xB7, 0xA7, 0xC3,  // CRB := 04
                                            0x86, 0x00, 0xB7, 0xA7, 0xC1,  // key 0x00
                                            0xB6, 0xA7, 0xC1,              // loop: LDA $A7C1
                                            0x2B, 0xFB,                    // BMI loop
                                            0x86, 0x42, 0xB7, 0x20, 0x00,  // 0x2000 := 42
                                            0x20, 0xFE,
                                        });
}

TEST(KeysRun, ScriptedKeyReachesTheMatrixAtItsFrame)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", key_wait_monitor()}});
    write_file(dir + "/keys", std::string("# N at frame 30\n30 press N\n40 release N\n"));
    const std::vector<std::string> run = {"--rom-dir",   dir,         "--headless", "--keys",
                                          dir + "/keys", "--exit-on", "2000=42"};
    auto with_frames = [&](const char* n) {
        std::vector<std::string> a = run;
        a.insert(a.end(), {"--frames", n});
        return run_mo6box(a);
    };
    EXPECT_EQ(with_frames("30").status, 3);  // frames 0..29: N still up
    const RunResult r = with_frames("31");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run_mo6box({"--rom-dir", dir, "--headless", "--exit-on", "2000=42", "--frames", "60"}).status,
              3);
}

TEST(KeysRun, TypedTextPressesItsKeys)
{
    const std::string dir = make_rom_dir({{"mon_0.bin", key_wait_monitor()}});
    write_file(dir + "/keys", std::string("5 type ban\n"));  // N comes at frame 5 + 2 * 6
    const RunResult early = run_mo6box(
        {"--rom-dir", dir, "--headless", "--keys", dir + "/keys", "--exit-on", "2000=42", "--frames", "17"});
    EXPECT_EQ(early.status, 3);
    const RunResult r = run_mo6box(
        {"--rom-dir", dir, "--headless", "--keys", dir + "/keys", "--exit-on", "2000=42", "--frames", "18"});
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
