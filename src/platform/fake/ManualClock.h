/*
 * A test clock: now() and monotonic() both derive from one elapsed duration that only advance()
 * and setElapsed() change, so the two never drift apart.
 */
#pragma once

#include "platform/Clock.h"

namespace ondral::platform::fake {

// A clock that moves only when a test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC))
        : start_(std::move(start))
    {
    }

    // Wall time is the start plus elapsed truncated to whole milliseconds; 1,999,999 ns elapsed
    // adds 1 ms.
    QDateTime now() const override { return start_.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed_).count()); }
    std::chrono::nanoseconds monotonic() const override { return elapsed_; }

    void advance(std::chrono::nanoseconds by) { elapsed_ += by; }
    void setElapsed(std::chrono::nanoseconds elapsed) { elapsed_ = elapsed; }

private:
    QDateTime start_;
    std::chrono::nanoseconds elapsed_{0};
};

}  // namespace ondral::platform::fake
