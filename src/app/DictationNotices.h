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
// the text, a custom preset whose instructions were left out, a recording
// that stopped at the length limit, a start refused because the last
// dictation is still being finished or transcribed, or a Retry refused
// because a dictation is under way (one such notice at a time, withdrawn
// once the dictation moves on), and push-to-talk let go before it could
// record. Main thread only.
class DictationNotices : public QObject {
    Q_OBJECT
public:
    static inline const QString kFailedIdentifierPrefix = QStringLiteral("dictation-failed-");
    static inline const QString kRefusedIdentifier = QStringLiteral("dictation-refused");
    static inline const QString kLengthLimitIdentifier = QStringLiteral("dictation-length-limit");
    static inline const QString kCustomPresetIdentifier = QStringLiteral("dictation-custom-preset");
    static inline const QString kLetGoIdentifier = QStringLiteral("dictation-let-go");
    static inline const QString kRetryAction = QStringLiteral("retry");
    static inline const QString kRecordingKey = QStringLiteral("recording");

    DictationNotices(TranscriptionCoordinator& coordinator, platform::UserNotificationCenter& notifications,
                     QObject* parent = nullptr);

    // A start that ended as `ended`: tells the user when it was
    // refused because the last dictation is still being finished or
    // transcribed, and still is, or when push-to-talk was let go while it
    // waited for that dictation.
    void tellIfNotStarted(const QFuture<void>& ended);

    // Answers the "Retry" of a failed dictation's notification: its recording
    // goes to the engine again, the notification is withdrawn, and the future
    // is the coordinator's. While a dictation is under way the retry is
    // refused: that is told, and the failed dictation's notification is shown
    // again, its Retry to be chosen once the road is free. None for a refused
    // retry and for any other response.
    std::optional<QFuture<void>> retry(const platform::UserNotification& notification, const QString& action);

private:
    void stateChanged();
    void presetNotApplied(TranscriptionPreset preset, const QString& reason);
    void customPresetNotApplied(const QString& name);
    void recordingCutOff();
    void tellRetryRefused(const platform::UserNotification& failed);

    TranscriptionCoordinator& coordinator_;
    platform::UserNotificationCenter& notifications_;
    // A refusal is on screen; it no longer holds once the state changes.
    bool refusalShown_ = false;
};

}  // namespace ondral
