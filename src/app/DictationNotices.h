#pragma once

#include "dictation/TranscriptionPreset.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

namespace ondral::platform {
class UserNotificationCenter;
struct UserNotification;
}  // namespace ondral::platform

namespace ondral {

class TranscriptionCoordinator;

// What the user is told about a dictation by desktop notification: a failed
// dictation (its whole error, and where its recording is kept, with a
// "Retry" that sends that recording again), a preset that could not rewrite
// the text, and a start refused because the last dictation is still being
// transcribed. Main thread only.
class DictationNotices : public QObject {
    Q_OBJECT
public:
    static inline const QString kFailedIdentifierPrefix = QStringLiteral("dictation-failed-");
    static inline const QString kRetryAction = QStringLiteral("retry");
    static inline const QString kRecordingKey = QStringLiteral("recording");

    DictationNotices(TranscriptionCoordinator& coordinator, platform::UserNotificationCenter& notifications,
                     QObject* parent = nullptr);

    // A start (or retry) that ended as `ended`: tells the user when it was
    // refused because a dictation is still being transcribed.
    void tellIfStillTranscribing(const QFuture<void>& ended);

    // Answers the "Retry" of a failed dictation's notification: its recording
    // goes to the engine again, and the future is the coordinator's. None for
    // any other response.
    std::optional<QFuture<void>> retry(const platform::UserNotification& notification, const QString& action);

private:
    void stateChanged();
    void presetNotApplied(TranscriptionPreset preset, const QString& reason);

    TranscriptionCoordinator& coordinator_;
    platform::UserNotificationCenter& notifications_;
};

}  // namespace ondral
