#pragma once

#include "dictation/TranscriptionCoordinator.h"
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

// What the user is told about a dictation by desktop notification: a failed
// dictation (its whole error, and where its recording is kept, with a
// "Retry" that sends that recording again where that can succeed), a preset
// that could not rewrite the text, a custom preset whose instructions were
// left out, a recording that stopped at the length limit, and the
// dictations a quit left untranscribed. Main thread only.
class DictationNotices : public QObject {
    Q_OBJECT
public:
    static inline const QString kFailedIdentifierPrefix = QStringLiteral("dictation-failed-");
    static inline const QString kLengthLimitIdentifier = QStringLiteral("dictation-length-limit");
    static inline const QString kCustomPresetIdentifier = QStringLiteral("dictation-custom-preset");
    static inline const QString kRetryAction = QStringLiteral("retry");
    static inline const QString kRecordingKey = QStringLiteral("recording");

    DictationNotices(TranscriptionCoordinator& coordinator, platform::UserNotificationCenter& notifications,
                     QObject* parent = nullptr);

    // Answers the "Retry" of a failed dictation's notification: its recording
    // goes to the engine again, in turn after the dictations under way, and
    // the notification is withdrawn; the future is the coordinator's. None
    // for any other response.
    std::optional<QFuture<void>> retry(const platform::UserNotification& notification, const QString& action);

    // The notification of the dictations a quit left untranscribed.
    static platform::UserNotification unfinishedAtQuit(const TranscriptionCoordinator::Unfinished& unfinished);

private:
    void dictationFailed(const TranscriptionCoordinator::Failure& failure);
    void presetNotApplied(TranscriptionPreset preset, const QString& reason);
    void customPresetNotApplied(const QString& name);
    void recordingCutOff();

    TranscriptionCoordinator& coordinator_;
    platform::UserNotificationCenter& notifications_;
};

}  // namespace ondral
