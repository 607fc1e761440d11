// Fast tape loading: frames stop waiting for the tick while the machine
// reads a tape, and wait again once the tape has stood still.
#include <gtest/gtest.h>

#include "app/fast_tape.h"
#include "app/frame_loop.h"
#include "app/run_control.h"
#include "app/session.h"
#include "cpu/cpu_state.h"
#include "devices/cassette.h"
#include "support.h"

namespace {

class FastTape : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fresh_machine();
        insert_tape_image(Image(64, 0x01), "leader");
        frame_pacing = true;
        fast_tape = FastTapeState{};
        fast_tape.bits_seen = tape_bits_read;  // whatever earlier tests read
        frames_run = 0;
    }
    void TearDown() override
    {
        close_tape();
        title_end_frame();  // the tape's line goes with it
        fast_tape = FastTapeState{};
        frames_run = 0;
    }
    // One frame of the machine's: `bits` calls of the tape routine, then
    // the frame's end.
    static void frame(int bits)
    {
        for (int i = 0; i < bits; ++i) {
            cpu_state.PC = 0xF3FE;
            cassette_read_bit();
        }
        fast_tape_end_frame();
        ++frames_run;
    }
};

}  // namespace

TEST_F(FastTape, ReadingRunsUnpacedUntilTheTapeStandsStill)
{
    testing::internal::CaptureStdout();
    frame(0);
    EXPECT_TRUE(frames_paced()) << "no read yet";
    frame(8);
    EXPECT_FALSE(frames_paced());
    // The gaps of a load, shorter than the quiet time, keep it going.
    for (int gap = 0; gap < fast_tape_quiet_frames - 1; ++gap)
        frame(0);
    frame(3);
    for (int quiet = 1; quiet < fast_tape_quiet_frames; ++quiet) {
        frame(0);
        EXPECT_FALSE(frames_paced()) << quiet;
    }
    frame(0);
    EXPECT_TRUE(frames_paced());
    EXPECT_TRUE(frame_pacing) << "the user's speed is untouched";
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("mo6box: fast tape loading from frame 1\n"), std::string::npos) << said;
    EXPECT_NE(said.find("mo6box: the machine's own speed again at frame " +
                        std::to_string(1 + 2 * fast_tape_quiet_frames) + ": "),
              std::string::npos)
        << said;
}

TEST_F(FastTape, NoStretchWithoutAPacedRunATapeOrTheSetting)
{
    struct Case {
        const char* what;
        bool enabled, pacing, tape;
    };
    const Case cases[] = {
        {"the setting off", false, true, true},
        {"frames unpaced already (warp, headless)", true, false, true},
        {"no tape in: the routine reads nothing", true, true, false},
    };
    for (const Case& c : cases) {
        fast_tape.enabled = c.enabled;
        frame_pacing = c.pacing;
        if (!c.tape)
            eject_tape();
        testing::internal::CaptureStdout();
        frame(16);
        EXPECT_FALSE(fast_tape.active) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        insert_tape_image(Image(64, 0x01), "leader");
    }
}

// Switched off in the options menu, or warp switched on, mid-read: the
// stretch ends at the next frame end, reads or not.
TEST_F(FastTape, AStretchEndsAtOnceWhenTheSettingOrTheSpeedChanges)
{
    for (int change = 0; change < 2; ++change) {
        fast_tape = FastTapeState{};
        frame_pacing = true;
        testing::internal::CaptureStdout();
        frame(8);
        ASSERT_TRUE(fast_tape.active);
        if (change == 0)
            fast_tape.enabled = false;
        else
            frame_pacing = false;
        frame(8);
        EXPECT_FALSE(fast_tape.active) << change;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("own speed again"), std::string::npos) << change;
    }
}

// The picture and the title say it while it lasts.
TEST_F(FastTape, PictureAndTitleSayFastLoading)
{
    testing::internal::CaptureStdout();
    frame(16);
    title_end_frame();
    EXPECT_EQ(picture_message(), "fast loading: tape 2 / 64 bytes");
    EXPECT_NE(window_title().find("fast loading"), std::string::npos) << window_title();
    for (int quiet = 0; quiet < fast_tape_quiet_frames; ++quiet)
        frame(0);
    EXPECT_EQ(window_title().find("fast loading"), std::string::npos) << window_title();
    frame(8);
    title_end_frame();
    EXPECT_EQ(picture_message(), "fast loading: tape 3 / 64 bytes") << "a new stretch";
    eject_tape();
    title_end_frame();
    EXPECT_EQ(picture_message(), "") << "no tape, no position";
    testing::internal::GetCapturedStdout();
}
