#pragma once

#include "platform/Scheduler.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <optional>

namespace ondral::platform {
class Clock;
}

namespace ondral {

// The running clock of a recording: the time since the recording's start,
// refreshed once a second while it ticks. The wall-clock start is read once,
// when it is given; from then on the clock counts on the monotonic clock, so
// a change of the system time never makes it jump or go negative (a start in
// the future counts from 0).
class RecordingClock : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTickInterval{1000};

    RecordingClock(std::optional<QDateTime> startTime, const platform::Clock& clock, platform::Scheduler& scheduler,
                   QObject* parent = nullptr);
    ~RecordingClock() override;

    // "minutes:seconds" of whole seconds, minutes unpadded and unbounded ("75:00").
    static QString timeText(double seconds);

    std::optional<QDateTime> startTime() const { return startTime_; }
    double elapsedSeconds() const { return elapsed_; }
    QString text() const { return timeText(elapsed_); }
    bool isTicking() const { return tick_ != nullptr; }

    // A new start restarts the clock from it; no start stops the clock at 0.
    void setStartTime(std::optional<QDateTime> startTime);
    // Updates at once and then every second; replaces a running tick.
    void start();
    void stop();

signals:
    void elapsedChanged();

private:
    void anchor();
    void update();

    std::optional<QDateTime> startTime_;
    const platform::Clock& clock_;
    platform::Scheduler& scheduler_;
    double elapsedAtAnchor_ = 0;
    std::chrono::nanoseconds monotonicAtAnchor_{0};
    double elapsed_ = 0;
    platform::ScheduledTaskHandle tick_;
};

}  // namespace ondral
