/*
 * Holds two scheduler-driven helpers of the overlay views. HideRequest keeps at most one delayed
 * post of the hide notification. It withdraws that post when a newer one is scheduled, when the
 * dictation moves on, or when it is destroyed, and after posting it queues the optional afterClose
 * in its owner. LevelSampler ticks every 50 ms while started. It appends the service's level to
 * its history only during a recording and emits both signals for each sample.
 */
#include "overlay/OverlayTasks.h"

#include "core/AppNotifications.h"
#include "dictation/TranscriptionState.h"
#include "overlay/TranscriptionService.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

namespace ondral {

HideRequest::HideRequest(platform::Scheduler& scheduler, platform::NotificationCenter& notifications, QObject* owner,
                         std::function<void()> afterClose)
    : scheduler_(scheduler), notifications_(notifications), owner_(owner), afterClose_(std::move(afterClose))
{
}

HideRequest::~HideRequest()
{
    cancel();
}

void HideRequest::schedule(std::chrono::milliseconds delay)
{
    cancel();
    // A delay of zero or less posts synchronously and leaves nothing pending.
    if (delay <= std::chrono::milliseconds::zero())
        return post();
    postAfter(delay);
}

void HideRequest::follow(const TranscriptionState& state, bool overlayStays)
{
    const bool closes = state.kind() == TranscriptionState::Kind::Idle && !overlayStays;
    // An idle state without overlayStays cancels and queues a zero-delay close marked as the idle
    // one. Any in-progress state, or any call while that idle close is pending, withdraws it.
    // Other states leave a request from schedule() alone.
    if (closes || state.isInProgress() || pendingForIdle_)
        cancel();
    if (!closes)
        return;
    postAfter(std::chrono::milliseconds::zero());
    pendingForIdle_ = true;
}

void HideRequest::postAfter(std::chrono::milliseconds delay)
{
    // The request lives as long as this object; cancel() in the destructor
    // keeps the work from reaching a request that is gone.
    pending_ = scheduler_.after(delay, [this] {
        // The handle is cleared before posting, so isPending() is false during the post and a
        // request scheduled from a notification handler is kept.
        pending_.reset();
        pendingForIdle_ = false;
        post();
    });
}

void HideRequest::cancel()
{
    pendingForIdle_ = false;
    if (pending_) {
        pending_->cancel();
        pending_.reset();
    }
}

void HideRequest::post()
{
    notifications_.post(QString::fromLatin1(notifications::hideTranscriptionWindow));
    // The queued connection runs afterClose in a later event-loop turn of the owner's thread.
    if (owner_ && afterClose_)
        QMetaObject::invokeMethod(owner_, afterClose_, Qt::QueuedConnection);
}

LevelSampler::LevelSampler(int length, TranscriptionService& transcription, platform::Scheduler& scheduler,
                           QObject* parent)
    : QObject(parent), history_(length), transcription_(transcription), scheduler_(scheduler)
{
}

LevelSampler::~LevelSampler()
{
    stop();
}

void LevelSampler::start()
{
    stop();
    tick_ = scheduler_.every(kInterval, [self = QPointer<LevelSampler>(this)] {
        // The QPointer keeps a late tick from sampling through a destroyed sampler.
        if (self)
            self->sample();
    });
}

void LevelSampler::stop()
{
    if (tick_) {
        tick_->cancel();
        tick_.reset();
    }
}

void LevelSampler::reset()
{
    history_.reset();
    emit levelsChanged();
}

void LevelSampler::sample()
{
    // Ticks outside recording change neither the history nor the signals.
    if (transcription_.state().kind() != TranscriptionState::Kind::Recording)
        return;
    const float level = transcription_.audioLevel();
    history_.push(level);
    emit sampled(level);
    emit levelsChanged();
}

}  // namespace ondral
