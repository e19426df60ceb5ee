#include "app/DictationNotices.h"

#include "audio/AudioRecorder.h"
#include "core/Logging.h"
#include "core/ShownText.h"
#include "core/Uuid.h"
#include "dictation/TranscriptionCoordinator.h"
#include "dictation/TranscriptionEngineError.h"
#include "dictation/TranscriptionError.h"
#include "platform/UserNotificationCenter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace ondral {

namespace {

const QString kRetryLabel = QStringLiteral("Retry");

// A rate limit's own advice: when to try again, as the server named it.
std::optional<QString> rateLimitAdvice(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TranscriptionEngineError& e) {
        if (e.kind() != TranscriptionEngineError::Kind::RateLimited)
            return std::nullopt;
        const double seconds = e.retryAfter().value_or(0.0);
        if (seconds > 0)
            return QStringLiteral("The service is busy: try again in %1 s.").arg(std::ceil(seconds));
        return QStringLiteral("The service is busy: try again in a moment.");
    } catch (...) {
    }
    return std::nullopt;
}

// The dictation's own error a start or a retry failed with.
std::optional<TranscriptionError> dictationError(const QFuture<void>& ended)
{
    if (!ended.isFinished())
        return std::nullopt;
    try {
        QFuture<void>(ended).waitForFinished();
    } catch (const TranscriptionError& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// The refusal of a start or a retry because a dictation is under way.
std::optional<TranscriptionError> busyRefusal(const QFuture<void>& ended)
{
    const std::optional<TranscriptionError> error = dictationError(ended);
    if (!error)
        return std::nullopt;
    switch (error->kind()) {
    case TranscriptionError::Kind::AlreadyRecording:
    case TranscriptionError::Kind::StillTranscribing:
    case TranscriptionError::Kind::StillFinishingRecording:
        return error;
    default:
        return std::nullopt;
    }
}

// Whether a start's `refusal` still says where the dictation stands.
bool stillHolds(const TranscriptionError& refusal, const TranscriptionState& state)
{
    switch (refusal.kind()) {
    case TranscriptionError::Kind::StillTranscribing:
        return state.kind() == TranscriptionState::Kind::Transcribing;
    case TranscriptionError::Kind::StillFinishingRecording:
        return state.kind() == TranscriptionState::Kind::Processing;
    default:
        return false;
    }
}

}  // namespace

DictationNotices::DictationNotices(TranscriptionCoordinator& coordinator,
                                   platform::UserNotificationCenter& notifications, QObject* parent)
    : QObject(parent), coordinator_(coordinator), notifications_(notifications)
{
    connect(&coordinator_, &TranscriptionCoordinator::stateChanged, this, &DictationNotices::stateChanged);
    connect(&coordinator_, &TranscriptionCoordinator::presetNotApplied, this, &DictationNotices::presetNotApplied);
    connect(&coordinator_, &TranscriptionCoordinator::customPresetNotApplied, this,
            &DictationNotices::customPresetNotApplied);
    connect(&coordinator_, &TranscriptionCoordinator::recordingCutOff, this, &DictationNotices::recordingCutOff);
}

void DictationNotices::stateChanged()
{
    if (std::exchange(refusalShown_, false))
        notifications_.remove(kRefusedIdentifier);
    const TranscriptionState& state = coordinator_.state();
    if (state.kind() != TranscriptionState::Kind::Failed)
        return;
    QStringList lines{state.errorDescription()};
    if (const std::optional<QString> advice = rateLimitAdvice(state.error()))
        lines << *advice;
    else if (state.recoverySuggestion())
        lines << asSentence(*state.recoverySuggestion());
    // A failure that kept nothing to retry takes the place of the last such
    // one: quick presses that each end too short show one notice, not a pile.
    platform::UserNotification notice{kFailedIdentifierPrefix + QStringLiteral("nothing-kept"),
                                      QStringLiteral("Dictation failed"), {}};
    if (const std::optional<AudioRecording>& kept = coordinator_.keptRecording()) {
        notice.identifier = kFailedIdentifierPrefix + newUuidString();
        lines << QStringLiteral("The recording is kept at %1.").arg(kept->fileURL().toLocalFile());
        notice.userInfo.insert(kRecordingKey, QString::fromUtf8(kept->toJson()));
        notice.actions << platform::UserNotificationAction{kRetryAction, kRetryLabel};
    }
    notice.body = lines.join(QLatin1Char('\n'));
    // A notification that cannot be shown is logged by the notification centre.
    notifications_.add(notice);
}

void DictationNotices::presetNotApplied(TranscriptionPreset preset, const QString& reason)
{
    notifications_.add({newUuidString(), QStringLiteral("Preset not applied"),
                        QStringLiteral("The %1 preset was not applied, so the text stays as dictated: %2")
                            .arg(displayName(preset), reason)});
}

void DictationNotices::customPresetNotApplied(const QString& name)
{
    // In place of the last dictation's: one notice for a run of dictations.
    notifications_.add({kCustomPresetIdentifier, QStringLiteral("Custom preset not applied"),
                        QStringLiteral("\"%1\" is a custom preset: its instructions are not applied yet, so the "
                                       "text is pasted without them. Choose a built-in preset to have it rewritten.")
                            .arg(name)});
}

void DictationNotices::recordingCutOff()
{
    if (coordinator_.cutOff() != TranscriptionCoordinator::CutOff::LengthLimit)
        return;
    const int minutes = int(AudioRecorder::kMaximumDuration / 60);
    notifications_.add({kLengthLimitIdentifier, QStringLiteral("Recording stopped at %1 minutes").arg(minutes),
                        QStringLiteral("That is the longest a dictation records. What you said until then is being "
                                       "transcribed; start a new dictation to go on.")});
}

void DictationNotices::tellIfNotStarted(const QFuture<void>& ended)
{
    const std::optional<TranscriptionError> error = dictationError(ended);
    if (error && error->kind() == TranscriptionError::Kind::ReleasedBeforeRecording) {
        // Stays until the user closes it: it tells of words that were not recorded.
        notifications_.add({kLetGoIdentifier, QStringLiteral("Nothing recorded"),
                            asSentence(error->errorDescription()) + QLatin1Char(' ') +
                                asSentence(error->recoverySuggestion().value_or(QString()))});
        return;
    }
    const std::optional<TranscriptionError> refusal = busyRefusal(ended);
    // Told only while it holds, and in place of the one told before.
    if (!refusal || !stillHolds(*refusal, coordinator_.state()))
        return;
    refusalShown_ = true;
    notifications_.add(
        {kRefusedIdentifier, refusal->errorDescription(), refusal->recoverySuggestion().value_or(QString())});
}

std::optional<QFuture<void>> DictationNotices::retry(const platform::UserNotification& notification,
                                                      const QString& action)
{
    if (!notification.identifier.startsWith(kFailedIdentifierPrefix) || action != kRetryAction)
        return std::nullopt;
    const QJsonObject json =
        QJsonDocument::fromJson(notification.userInfo.value(kRecordingKey).toString().toUtf8()).object();
    try {
        const QFuture<void> retried = coordinator_.retranscribe(AudioRecording::fromJson(json));
        if (busyRefusal(retried)) {
            tellRetryRefused(notification);
            return std::nullopt;
        }
        // Answered: a retry that fails again brings a notice of its own.
        notifications_.remove(notification.identifier);
        return retried;
    } catch (const std::exception& e) {
        AppLogger::log(LogLevel::Error, LogCategory::App,
                       QStringLiteral("A retry names no recording: ") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

void DictationNotices::tellRetryRefused(const platform::UserNotification& failed)
{
    const bool recording = coordinator_.state().kind() == TranscriptionState::Kind::Recording;
    refusalShown_ = true;
    notifications_.add({kRefusedIdentifier, QStringLiteral("Retry not started"),
                        recording ? QStringLiteral("A dictation is being recorded. Once it has been transcribed, "
                                                   "choose Retry on the failed dictation again.")
                                  : QStringLiteral("A dictation is being transcribed. Once it is done, choose Retry "
                                                   "on the failed dictation again.")});
    // The server may have closed it for the click: it is there to choose again.
    notifications_.add(failed);
}

}  // namespace ondral
