#pragma once

#include "overlay/WaveformMath.h"
#include "platform/Scheduler.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace ondral {

class TranscriptionService;
class TranscriptionState;

namespace platform {
class NotificationCenter;
}

// A view's request that the overlay be closed ("hideTranscriptionWindow"),
// posted after a delay. A newer request replaces a pending one; cancel() and
// the owner's end withdraw it, so a request of a finished dictation never
// closes the overlay of a later one.
class HideRequest {
public:
    // `afterClose`, when given, runs in `owner` on a later turn after each
    // request, behind the close the shell queues for it: by then the overlay
    // is gone, unless it was meant to stay.
    HideRequest(platform::Scheduler& scheduler, platform::NotificationCenter& notifications, QObject* owner = nullptr,
                std::function<void()> afterClose = {});
    ~HideRequest();
    HideRequest(const HideRequest&) = delete;
    HideRequest& operator=(const HideRequest&) = delete;

    // Posts after `delay`; a zero delay posts at once.
    void schedule(std::chrono::milliseconds delay);
    // Follows the dictation: a new one withdraws the pending request (the
    // last one's close no longer applies), and once nothing is recorded or
    // transcribed any more the close is asked for at once, unless the
    // overlay is to stay. That close goes out on the next turn, and any change
    // of the dictation before then withdraws it: a retry resets, then starts.
    void follow(const TranscriptionState& state, bool overlayStays);
    void cancel();
    bool isPending() const { return pending_ != nullptr; }

private:
    void postAfter(std::chrono::milliseconds delay);
    void post();

    platform::Scheduler& scheduler_;
    platform::NotificationCenter& notifications_;
    QObject* owner_;
    std::function<void()> afterClose_;
    platform::ScheduledTaskHandle pending_;
    bool pendingForIdle_ = false;  // the pending request is the idle one
};

// A view's history of microphone levels: while it runs, every 0.05 s it
// takes the dictation's level into the history when a recording runs, and
// leaves the history alone otherwise.
class LevelSampler : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval{50};

    LevelSampler(int length, TranscriptionService& transcription, platform::Scheduler& scheduler,
                 QObject* parent = nullptr);
    ~LevelSampler() override;

    const std::vector<float>& levels() const { return history_.levels(); }
    bool isRunning() const { return tick_ != nullptr; }

    void start();
    void stop();
    // Back to all zeros.
    void reset();

signals:
    // A level entered the history (as the recorder gave it).
    void sampled(float level);
    void levelsChanged();

private:
    void sample();

    LevelHistory history_;
    TranscriptionService& transcription_;
    platform::Scheduler& scheduler_;
    platform::ScheduledTaskHandle tick_;
};

}  // namespace ondral
