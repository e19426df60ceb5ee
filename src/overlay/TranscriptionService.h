#pragma once

#include "dictation/TranscriptionState.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>

#include <optional>

namespace ondral {

class TranscriptionCoordinator;

// What the overlay views see of the dictation and what they ask of it: the
// state, the microphone level and the recording's start, and the operations
// of their buttons. Main thread only; the signals fire on real changes.
class TranscriptionService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const TranscriptionState& state() const = 0;
    // The input level of the running recording, 0 to 1.
    virtual float audioLevel() const = 0;
    virtual std::optional<QDateTime> recordingStartTime() const = 0;
    // The dictation's recording ended by itself at the length limit.
    virtual bool reachedLengthLimit() const = 0;

    virtual QFuture<void> startRecording() = 0;
    virtual QFuture<void> stopRecording() = 0;
    virtual QFuture<void> cancel() = 0;
    virtual void reset() = 0;
    // After a failure: sends the recording the failed dictation kept to the
    // engine again, or, when it kept none, starts a new recording.
    virtual QFuture<void> retry() = 0;

signals:
    void stateChanged();
    void recordingStartTimeChanged();
};

// The dictation coordinator and its recorder, as the overlay sees them.
class CoordinatorTranscriptionService final : public TranscriptionService {
    Q_OBJECT
public:
    explicit CoordinatorTranscriptionService(TranscriptionCoordinator& coordinator, QObject* parent = nullptr);

    const TranscriptionState& state() const override;
    float audioLevel() const override;
    std::optional<QDateTime> recordingStartTime() const override;
    bool reachedLengthLimit() const override;
    QFuture<void> startRecording() override;
    QFuture<void> stopRecording() override;
    QFuture<void> cancel() override;
    void reset() override;
    QFuture<void> retry() override;

private:
    TranscriptionCoordinator& coordinator_;
};

}  // namespace ondral
