/*
 * Turns the transcription coordinator's signals into desktop notifications and answers their Retry
 * action. Each slot is connected in the constructor and posts one UserNotification. Fixed
 * identifiers let a later notice replace an earlier one of the same kind, while UUID identifiers
 * keep notices apart. A failed dictation that kept its recording stores that recording as JSON in
 * userInfo under kRecordingKey, and retry() parses it back for the coordinator. unfinishedAtQuit
 * is static and only builds the notice; the caller posts it.
 */
#include "app/DictationNotices.h"

#include "audio/AudioRecorder.h"
#include "core/Logging.h"
#include "core/ShownText.h"
#include "core/Uuid.h"
#include "dictation/TranscriptionEngineError.h"
#include "platform/UserNotificationCenter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace ondral {

namespace {

const QString kRetryLabel = QStringLiteral("Retry");

// A rate limit in words people read, with the wait the server named: in
// place of the error's own description, which gives that wait once more.
std::optional<QString> rateLimitDescription(const std::exception_ptr& error)
{
    try {
        // Rethrowing is how the dynamic type behind the exception_ptr is inspected; any other type
        // falls into catch(...) and gives no description.
        std::rethrow_exception(error);
    } catch (const TranscriptionEngineError& e) {
        if (e.kind() != TranscriptionEngineError::Kind::RateLimited)
            return std::nullopt;
        // A missing retry-after counts as zero; 2.3 s rounds up to 3, so the text reads "Try again
        // in 3 s."
        const double seconds = e.retryAfter().value_or(0.0);
        if (seconds > 0)
            return QStringLiteral("Rate limited: the service is busy. Try again in %1 s.").arg(std::ceil(seconds));
        return QStringLiteral("Rate limited: the service is busy. Try again in a moment.");
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace

DictationNotices::DictationNotices(TranscriptionCoordinator& coordinator,
                                   platform::UserNotificationCenter& notifications, QObject* parent)
    : QObject(parent), coordinator_(coordinator), notifications_(notifications)
{
    connect(&coordinator_, &TranscriptionCoordinator::dictationFailed, this, &DictationNotices::dictationFailed);
    connect(&coordinator_, &TranscriptionCoordinator::presetNotApplied, this, &DictationNotices::presetNotApplied);
    connect(&coordinator_, &TranscriptionCoordinator::customPresetNotApplied, this,
            &DictationNotices::customPresetNotApplied);
    connect(&coordinator_, &TranscriptionCoordinator::recordingCutOff, this, &DictationNotices::recordingCutOff);
}

void DictationNotices::dictationFailed(const TranscriptionCoordinator::Failure& failure)
{
    // Described as the overlay describes a failed state.
    const TranscriptionState shown = TranscriptionState::failed(failure.error);
    // The failure's description comes first; a rate limit replaces it entirely, and otherwise any
    // recovery suggestion is added as a second sentence.
    QStringList lines{shown.errorDescription()};
    if (const std::optional<QString> rateLimited = rateLimitDescription(failure.error))
        lines = {*rateLimited};
    else if (shown.recoverySuggestion())
        lines << asSentence(*shown.recoverySuggestion());
    // A failure that kept nothing to retry takes the place of the last such
    // one: quick presses that each end too short show one notice, not a pile.
    platform::UserNotification notice{kFailedIdentifierPrefix + QStringLiteral("nothing-kept"),
                                      QStringLiteral("Dictation failed"), {}};
    // Only a kept recording gets a unique identifier, the line with its path, its JSON and
    // possibly Retry; without one, the shared "nothing-kept" identifier stays.
    if (failure.kept) {
        notice.identifier = kFailedIdentifierPrefix + newUuidString();
        lines << QStringLiteral("The recording is kept at %1.").arg(failure.kept->fileURL().toLocalFile());
        notice.userInfo.insert(kRecordingKey, QString::fromUtf8(failure.kept->toJson()));
        // Retry is offered only when the coordinator reports that resending can succeed.
        if (failure.retryCanSucceed)
            notice.actions << platform::UserNotificationAction{kRetryAction, kRetryLabel};
    }
    // A description, a suggestion and a kept path give a three-line body.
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
    // Only a cut-off at the length limit gives a notice; any other cut-off is left to other code.
    if (coordinator_.cutOff() != TranscriptionCoordinator::CutOff::LengthLimit)
        return;
    // Integer division truncates, so a limit that is not whole minutes is rounded down, e.g. 630 s
    // shows 10.
    const int minutes = int(AudioRecorder::kMaximumDuration / 60);
    notifications_.add({kLengthLimitIdentifier, QStringLiteral("Recording stopped at %1 minutes").arg(minutes),
                        QStringLiteral("That is the longest a dictation records. What you said until then is being "
                                       "transcribed; start a new dictation to go on.")});
}

std::optional<QFuture<void>> DictationNotices::retry(const platform::UserNotification& notification,
                                                      const QString& action)
{
    // Both the identifier prefix and the action must match; any other response returns none, so
    // the caller can handle it.
    if (!notification.identifier.startsWith(kFailedIdentifierPrefix) || action != kRetryAction)
        return std::nullopt;
    const QJsonObject json =
        QJsonDocument::fromJson(notification.userInfo.value(kRecordingKey).toString().toUtf8()).object();
    try {
        const QFuture<void> retried = coordinator_.retranscribe(AudioRecording::fromJson(json));
        // Answered: a retry that fails again brings a notice of its own.
        notifications_.remove(notification.identifier);
        return retried;
    } catch (const std::exception& e) {
        AppLogger::log(LogLevel::Error, LogCategory::App,
                       QStringLiteral("A retry names no recording: ") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

platform::UserNotification DictationNotices::unfinishedAtQuit(const TranscriptionCoordinator::Unfinished& unfinished)
{
    // The count decides singular or plural in both the body and the title.
    const bool one = unfinished.dictations == 1;
    QString body = one ? QStringLiteral("Ondral quit before it could transcribe what you said.")
                       : QStringLiteral("Ondral quit before it could transcribe %1 dictations.").arg(unfinished.dictations);
    QStringList paths;
    for (const AudioRecording& recording : unfinished.kept)
        paths << recording.fileURL().toLocalFile();
    if (paths.size() == 1)
        body += QStringLiteral(" The recording is kept at %1.").arg(paths.front());
    else if (!paths.isEmpty())
        body += QStringLiteral(" The recordings are kept at %1.").arg(paths.join(QStringLiteral(", ")));
    // Fewer kept paths than dictations means some recordings were not kept; 3 dictations with one
    // path give the single-path sentence followed by "the other recordings were not kept".
    if (paths.size() < unfinished.dictations)
        body += QStringLiteral(" \"Use Ephemeral Audio for Cloud\" is on, so %1 not kept.")
                    .arg(one ? QStringLiteral("its recording was") : QStringLiteral("the other recordings were"));
    // Each quit notice gets a fresh identifier, so one never replaces another.
    return {newUuidString(), one ? QStringLiteral("Dictation not transcribed") : QStringLiteral("Dictations not transcribed"),
            body};
}

}  // namespace ondral
