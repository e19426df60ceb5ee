#pragma once

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace ondral::platform {

// A handle on scheduled work. Dropping the handle leaves the work scheduled;
// cancel() stops it (a repeating task never fires again).
class ScheduledTask {
public:
    virtual ~ScheduledTask() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
};
using ScheduledTaskHandle = std::shared_ptr<ScheduledTask>;

// Delayed and repeating work on the main thread. Tests substitute a manual
// scheduler that advances a fake clock, so no test waits on wall-clock delays.
class Scheduler {
public:
    using Work = std::function<void()>;
    virtual ~Scheduler() = default;

    // Runs `work` once after `delay`.
    virtual ScheduledTaskHandle after(std::chrono::milliseconds delay, Work work) = 0;
    // Runs `work` every `interval` until cancelled.
    virtual ScheduledTaskHandle every(std::chrono::milliseconds interval, Work work) = 0;

    // The main thread's event-loop scheduler.
    static Scheduler& main();
};

// Timers of the thread that owns `owner` (the main thread for Scheduler::main()).
class QtTimerScheduler final : public Scheduler {
public:
    explicit QtTimerScheduler(QObject* owner = nullptr);
    ScheduledTaskHandle after(std::chrono::milliseconds delay, Work work) override;
    ScheduledTaskHandle every(std::chrono::milliseconds interval, Work work) override;

private:
    QObject* owner_;
};

}  // namespace ondral::platform
