/*
 * Drives the live waveform widget with a manual clock and scheduler, so animation ticks happen
 * only when the test advances time. The tests check that the phase moves only while the widget is
 * shown, at a step set by the recording state, that the bar count follows the width and heights
 * stay in bounds, that the height animator eases toward new targets, and that a bar's look is
 * chosen by state.
 */
#include "overlay/LiveRecordingWaveform.h"
#include "overlay/WaveformMath.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace ondral;
using platform::fake::ManualClock;
using platform::fake::ManualScheduler;

namespace {

class WaveformViewTest : public ::testing::Test {
protected:
    ManualClock clock;
    // The scheduler is built from the clock, which is declared first and so already exists.
    ManualScheduler scheduler{clock};
};

TEST_F(WaveformViewTest, PhaseAdvancesOnlyWhileOnScreen)
{
    LiveRecordingWaveform waveform({}, clock, scheduler);
    waveform.resize(256, 24);
    scheduler.advance(1s);
    EXPECT_EQ(waveform.phase(), 0.0);

    waveform.show();
    // Each tick adds 0.08 to the phase when idle and 0.2 while recording: three idle ticks give
    // 0.24, two recording ticks then give 0.64.
    scheduler.advance(ondral::waveform::kPhaseTick * 3);
    EXPECT_NEAR(waveform.phase(), 3 * 0.08, 1e-9);
    waveform.setRecording(true);
    scheduler.advance(ondral::waveform::kPhaseTick * 2);
    EXPECT_NEAR(waveform.phase(), 3 * 0.08 + 2 * 0.2, 1e-9);

    // Hiding stops the animation and leaves nothing scheduled, and showing again starts the phase
    // from 0.
    waveform.hide();
    EXPECT_FALSE(waveform.isAnimating());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    waveform.show();  // back on screen: the phase starts afresh
    EXPECT_EQ(waveform.phase(), 0.0);
}

TEST_F(WaveformViewTest, BarsFollowTheWidthAndStayWithinTheirHeights)
{
    LiveRecordingWaveform waveform({.alignment = Qt::AlignBottom}, clock, scheduler);
    waveform.resize(256, 24);
    waveform.setRecording(true);
    waveform.setAudioLevels(std::vector<float>(45, 1.0f));
    EXPECT_EQ(waveform.bars().size(), 43u);
    for (const SimpleWaveformBar& bar : waveform.bars()) {
        EXPECT_GE(bar.height(), 2.0);
        EXPECT_LE(bar.height(), 32.0);
        EXPECT_TRUE(bar.isRecording);
    }
    // At 20 wide the count falls to the minimum of ten bars.
    waveform.resize(20, 24);
    EXPECT_EQ(waveform.bars().size(), 10u);
}

TEST_F(WaveformViewTest, BarHeightsEaseTowardTheirTargets)
{
    BarHeightAnimator animator;
    animator.setTargets({10, 20}, 0ms);
    EXPECT_EQ(animator.heights(0ms), (std::vector<double>{10, 20}));  // new bars start at their height
    // Targets set at 100 ms are reached by 250 ms; at 175 ms, half that span, bar 0 is already
    // past 20, the middle of 10 and 30, as an ease-out curve should be.
    animator.setTargets({30, 20}, 100ms);
    const std::vector<double> midway = animator.heights(175ms);
    EXPECT_GT(midway[0], 20);  // ease-out: past the middle at half time
    EXPECT_LT(midway[0], 30);
    EXPECT_EQ(animator.heights(250ms), (std::vector<double>{30, 20}));
}

// look takes the recording flag then the processing flag; when both are true, the recording look
// wins.
TEST(SimpleWaveformBarTest, LookByStateRecordingFirst)
{
    const auto recording = SimpleWaveformBar::look(true, true);
    EXPECT_EQ(recording.gradient.size(), 3);
    EXPECT_EQ(recording.gradient.front().second, QColor::fromRgbF(1, 1, 1, 0.95f));
    EXPECT_EQ(recording.glow.radius, 3.5);
    const auto processing = SimpleWaveformBar::look(false, true);
    EXPECT_EQ(processing.glow.radius, 2.5);
    EXPECT_EQ(processing.outlineWidth, 0.5);
    const auto idle = SimpleWaveformBar::look(false, false);
    EXPECT_EQ(idle.gradient.size(), 2);
    EXPECT_EQ(idle.outlineWidth, 0.0);
    EXPECT_EQ(idle.glow.color.alpha(), 0);
}

}  // namespace
