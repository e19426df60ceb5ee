/*
 * Runs scheduled work against a ManualClock. after() and every() record entries due at an absolute
 * time on the clock's monotonic scale. advance() repeatedly takes the earliest due entry, moves
 * the clock to its due time and runs it, until nothing falls due by the target. The handle
 * returned is the entry itself, so cancel() only marks it, and the entry is dropped on the next
 * pass or ignored by pendingCount().
 */
#include "platform/fake/ManualScheduler.h"

#include <algorithm>

namespace ondral::platform::fake {

struct ManualScheduler::Entry final : ScheduledTask {
    std::chrono::nanoseconds due{};
    std::chrono::milliseconds interval{};  // zero for one-shot work
    // Breaks ties between equal due times; a repeating entry takes a new number when rescheduled,
    // so it runs after entries already waiting for that time.
    std::uint64_t sequence = 0;
    Work work;
    bool cancelled = false;
    bool done = false;

    void cancel() override { cancelled = true; }
    bool isCancelled() const override { return cancelled; }
};

ScheduledTaskHandle ManualScheduler::after(std::chrono::milliseconds delay, Work work)
{
    return add(delay, std::chrono::milliseconds(0), std::move(work));
}

ScheduledTaskHandle ManualScheduler::every(std::chrono::milliseconds interval, Work work)
{
    // Intervals below 1 ms repeat every 1 ms so a repeating entry always moves forward and
    // advance() cannot loop forever; the first run comes after the raw interval, clamped to zero
    // in add().
    return add(interval, std::max(interval, std::chrono::milliseconds(1)), std::move(work));
}

ScheduledTaskHandle ManualScheduler::add(std::chrono::milliseconds delay, std::chrono::milliseconds interval, Work work)
{
    auto entry = std::make_shared<Entry>();
    // A negative delay is clamped so work is never due before the current time.
    entry->due = clock_.monotonic() + std::max(delay, std::chrono::milliseconds(0));
    entry->interval = interval;
    entry->sequence = nextSequence_++;
    entry->work = std::move(work);
    entries_.push_back(entry);
    return entry;
}

void ManualScheduler::advance(std::chrono::milliseconds by)
{
    const std::chrono::nanoseconds target = clock_.monotonic() + by;
    for (;;) {
        // The search restarts each pass because the work just run may have added or cancelled
        // entries.
        std::erase_if(entries_, [](const auto& e) { return e->cancelled || e->done; });
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        if (next == entries_.end() || (*next)->due > target)
            break;
        std::shared_ptr<Entry> entry = *next;
        // The clock only moves forward: an entry already overdue runs without setting the clock
        // back.
        if (entry->due > clock_.monotonic())
            clock_.setElapsed(entry->due);
        // The entry is rescheduled or marked done before its work runs. Example: every(10 ms) then
        // advance(25 ms) runs at 10 and 20 and leaves the entry due at 30.
        if (entry->interval.count() > 0) {
            entry->due += entry->interval;
            entry->sequence = nextSequence_++;
        } else {
            entry->done = true;
        }
        entry->work();
    }
    // The clock ends at the target even when nothing, or only earlier work, fell due.
    if (target > clock_.monotonic())
        clock_.setElapsed(target);
}

std::size_t ManualScheduler::pendingCount() const
{
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const auto& e) { return !e->cancelled && !e->done; }));
}

}  // namespace ondral::platform::fake
