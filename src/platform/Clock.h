#pragma once

#include <QDateTime>

#include <chrono>

namespace ondral::platform {

// Wall-clock time and a monotonic reading, injectable so tests control time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Monotonic time since an arbitrary origin; only differences are meaningful.
    virtual std::chrono::nanoseconds monotonic() const = 0;

    static Clock& system();
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::chrono::nanoseconds monotonic() const override;
};

}  // namespace ondral::platform
