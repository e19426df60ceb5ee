/*
 * Tests both schedulers. ManualScheduler runs on a ManualClock: advance moves the clock forward
 * and runs due work in time order. That includes work scheduled by running work, if it falls due
 * within the same advance. after and every return handles whose cancel stops the work.
 * QtTimerScheduler uses real timers and needs the event loop, so those tests wait with waitUntil.
 */
#include "platform/Scheduler.h"
#include "platform/fake/ManualScheduler.h"

#include "support/EventLoop.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ondral::platform::fake::ManualClock;
using ondral::platform::fake::ManualScheduler;

TEST(ManualScheduler, RunsDueWorkInTimeOrderAndMovesTheClock)
{
    ManualClock clock;
    ManualScheduler scheduler(clock);
    QStringList order;
    std::chrono::nanoseconds at{};
    scheduler.after(500ms, [&] { order << "b"; at = clock.monotonic(); });
    scheduler.after(100ms, [&] {
        order << "a";
        scheduler.after(100ms, [&] { order << "a2"; });  // scheduled from within, due at 200 ms
    });
    auto cancelled = scheduler.after(300ms, [&] { order << "never"; });
    cancelled->cancel();

    // At 199 ms only "a" (due at 100) has run; "a2" falls due at 200.
    scheduler.advance(199ms);
    EXPECT_EQ(order, QStringList{"a"});
    scheduler.advance(1s);
    // "a2" runs at 200 and "b" at 500. The cancelled work never runs.
    EXPECT_EQ(order, (QStringList{"a", "a2", "b"}));
    // While "b" runs, the clock reads its due time, 500 ms, not the end of the advance.
    EXPECT_EQ(at, 500ms);
    // 199 ms + 1 s = 1199 ms.
    EXPECT_EQ(clock.monotonic(), 1199ms);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(ManualScheduler, RepeatingWorkStopsWhenCancelled)
{
    ManualClock clock;
    ManualScheduler scheduler(clock);
    int ticks = 0;
    auto handle = scheduler.every(50ms, [&] { ++ticks; });
    scheduler.advance(1s);
    // 1000 ms / 50 ms = 20 ticks.
    EXPECT_EQ(ticks, 20);
    handle->cancel();
    scheduler.advance(1s);
    EXPECT_EQ(ticks, 20);
}

TEST(QtTimerScheduler, FiresOnTheEventLoopAndCancelStopsRepeats)
{
    ondral::platform::QtTimerScheduler scheduler;
    bool once = false;
    int repeats = 0;
    scheduler.after(10ms, [&] { once = true; });
    auto repeating = scheduler.every(5ms, [&] { ++repeats; });
    ASSERT_TRUE(ondral::test::waitUntil([&] { return once && repeats >= 3; }));
    repeating->cancel();
    const int seen = repeats;
    // Waits 50 ms, ten repeat periods, on a condition that never holds, to show no further repeats
    // arrive.
    ondral::test::waitUntil([] { return false; }, 50ms);
    EXPECT_EQ(repeats, seen);
}

TEST(QtTimerScheduler, WorkStillPendingGoesWithTheOwner)
{
    auto owner = std::make_unique<QObject>();
    ondral::platform::QtTimerScheduler scheduler(owner.get());
    auto once = scheduler.after(1h, [] {});
    auto repeating = scheduler.every(1h, [] {});
    // The owner holds the timers, so quitting with work pending leaves nothing behind.
    EXPECT_EQ(owner->findChildren<QTimer*>().size(), 2);
    owner.reset();
    // The test only requires cancel on a handle whose timer is already gone to return normally.
    once->cancel();  // nothing left to stop
}
