/*
 * Tests RecordingClock, which shows the time elapsed since an optional start as minutes and
 * seconds and refreshes it through a scheduler. ManualClock and ManualScheduler hold time still
 * until advance() is called, so every tick lands at a chosen moment. The scheduler is built on the
 * fixture's clock so both follow one time line.
 */
#include "overlay/RecordingClock.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace std::chrono_literals;
using ondral::RecordingClock;
using ondral::platform::fake::ManualClock;
using ondral::platform::fake::ManualScheduler;

namespace {

TEST(RecordingClockTest, TimeTextIsWholeMinutesAndSeconds)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // Seconds are cut, not rounded: 59.9 gives 0:59, 187 gives 3:07. Minutes never roll into
    // hours, so 75 × 60 = 4500 seconds gives 75:00.
    const Case cases[] = {
        {0, "0:00"},          {10, "0:10"},    {59.9, "0:59"},
        {61, "1:01"},         {187, "3:07"},   {75 * 60, "75:00"},
        {-5, "0:00"},  // never a negative time
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},  // no undefined conversion
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordingClock::timeText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

class RecordingClockFixture : public ::testing::Test {
protected:
    ManualClock clock;
    ManualScheduler scheduler{clock};
};

TEST_F(RecordingClockFixture, TicksOnceASecondFromTheStart)
{
    // The start lies 7 s before now, so the first update reads 0:07.
    RecordingClock recordingClock(clock.now().addSecs(-7), clock, scheduler);
    EXPECT_EQ(recordingClock.text(), "0:00");  // nothing shown before the first update
    recordingClock.start();
    EXPECT_EQ(recordingClock.text(), "0:07");  // updated at once
    // Ticks fall on whole seconds after start(): 999 ms is one short, and the next millisecond
    // brings the tick.
    scheduler.advance(999ms);
    EXPECT_EQ(recordingClock.text(), "0:07");
    scheduler.advance(1ms);
    EXPECT_EQ(recordingClock.text(), "0:08");
    scheduler.advance(60s);
    EXPECT_EQ(recordingClock.text(), "1:08");

    recordingClock.stop();
    // stop() must cancel the pending task so a later advance fires nothing.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(10s);
    EXPECT_EQ(recordingClock.text(), "1:08");  // no tick after it left the screen
}

TEST_F(RecordingClockFixture, ANewStartRestartsWithOneTimer)
{
    RecordingClock recordingClock(clock.now().addSecs(-30), clock, scheduler);
    recordingClock.start();
    // A second start() replaces the timer instead of adding another, so one task stays pending.
    recordingClock.start();
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    scheduler.advance(2s);
    EXPECT_EQ(recordingClock.text(), "0:32");

    // Moving the start refreshes the text at once and keeps the single timer. Clearing it shows
    // 0:00 and stops ticking.
    recordingClock.setStartTime(clock.now().addSecs(-3));
    EXPECT_EQ(recordingClock.text(), "0:03");
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    recordingClock.setStartTime(std::nullopt);
    EXPECT_EQ(recordingClock.text(), "0:00");
    EXPECT_FALSE(recordingClock.isTicking());
}

TEST_F(RecordingClockFixture, WithoutAStartItStillTicksAtZero)
{
    RecordingClock recordingClock(std::nullopt, clock, scheduler);
    recordingClock.start();
    scheduler.advance(5s);
    EXPECT_TRUE(recordingClock.isTicking());
    EXPECT_EQ(recordingClock.text(), "0:00");
}

TEST_F(RecordingClockFixture, AStartInTheFutureCountsFromZeroNeverBelow)
{
    // The system time was set back after the recording started.
    RecordingClock recordingClock(clock.now().addSecs(10), clock, scheduler);
    // A start 10 s after now counts as zero at once and reaches 0:03 three seconds later, instead
    // of staying at 0:00 for ten seconds.
    recordingClock.start();
    EXPECT_EQ(recordingClock.text(), "0:00");
    scheduler.advance(3s);
    EXPECT_EQ(recordingClock.text(), "0:03");
}

}  // namespace
