#pragma once

#include "platform/Scheduler.h"
#include "platform/fake/ManualClock.h"

#include <vector>

namespace ondral::platform::fake {

// A scheduler driven by the test: advance() moves its clock forward and runs
// every task that falls due on the way, in order of due time (then of scheduling).
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(ManualClock& clock) : clock_(clock) {}

    ScheduledTaskHandle after(std::chrono::milliseconds delay, Work work) override;
    ScheduledTaskHandle every(std::chrono::milliseconds interval, Work work) override;

    void advance(std::chrono::milliseconds by);
    // Runs everything that is due now without moving the clock.
    void runDue() { advance(std::chrono::milliseconds(0)); }
    std::size_t pendingCount() const;

private:
    struct Entry;
    ScheduledTaskHandle add(std::chrono::milliseconds delay, std::chrono::milliseconds interval, Work work);

    ManualClock& clock_;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace ondral::platform::fake
