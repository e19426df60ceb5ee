/*
 * Turns dictation failures into a choice of permission alert, and maps the shared transcription
 * state onto what the compact overlay shows. The free helpers inspect a failure's exception_ptr by
 * rethrowing it, and permissionAlertFor uses them before it falls back to words in the error
 * description. The model reads state() for the clock, middle slot, stage text and buttons.
 * handleStateChange runs on each state change to update the shortcut flag, reset the levels,
 * schedule hiding and, on failure, look for an alert. The button slots forward to the
 * transcription service and drop its answers.
 */
#include "overlay/CompactTranscriptionModel.h"

#include "audio/AudioRecorderError.h"
#include "core/Logging.h"
#include "core/NumberText.h"
#include "dictation/TranscriptionError.h"
#include "overlay/PermissionAlertModel.h"
#include "overlay/TranscriptionService.h"
#include "platform/MicrophoneAccess.h"
#include "shortcuts/ShortcutManager.h"

namespace ondral {

namespace {

bool isKind(const std::exception_ptr& error, TranscriptionError::Kind kind)
{
    if (!error)
        return false;
    // Rethrowing is the standard way to reach the dynamic type behind an exception_ptr; a null
    // pointer, or an exception that is not a TranscriptionError, yields false.
    try {
        std::rethrow_exception(error);
    } catch (const TranscriptionError& e) {
        return e.kind() == kind;
    } catch (...) {
        return false;
    }
}

// The recorder's own error code, when the failure is the recorder's.
std::optional<AudioRecorderError::Code> recorderCode(const std::exception_ptr& error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const AudioRecorderError& e) {
        return e.code();
    } catch (...) {
        return std::nullopt;
    }
}

// The failure says the input device is missing or went away.
bool isMissingInput(const std::exception_ptr& error)
{
    // An empty optional compares unequal to every code, so a failure that is not the recorder's
    // can only match through the TranscriptionError kind.
    const std::optional<AudioRecorderError::Code> code = recorderCode(error);
    return isKind(error, TranscriptionError::Kind::AudioDeviceUnavailable) ||
           code == AudioRecorderError::Code::DeviceUnavailable || code == AudioRecorderError::Code::DeviceDisconnected;
}

}  // namespace

std::optional<PermissionType> permissionAlertFor(const std::exception_ptr& error, const QString& description,
                                                 bool microphoneAuthorized, bool accessibilityGranted)
{
    // Order matters here. An explicit microphone refusal comes first, then the two no-alert cases,
    // and only then the description text. For example, a DeviceUnavailable failure described as
    // "No audio device", with the microphone not authorized, passes the missing-input exit and
    // still gets the microphone alert through the word "audio".
    if (isKind(error, TranscriptionError::Kind::MicrophonePermissionDenied))
        return PermissionType::Microphone;
    if (microphoneAuthorized && isMissingInput(error))
        return std::nullopt;
    // No permission starts a sound server; the error line says what does.
    if (recorderCode(error) == AudioRecorderError::Code::SoundServerUnavailable)
        return std::nullopt;
    // Lower-casing makes the word checks case-insensitive, so "Microphone access" matches
    // "microphone".
    const QString text = description.toLower();
    if (text.contains(u"microphone") || text.contains(u"audio"))
        return PermissionType::Microphone;
    if (text.contains(u"accessibility") || text.contains(u"keyboard"))
        return PermissionType::Accessibility;
    // A bare "permission" picks whichever grant is missing: neither granted gives Both, and only
    // the microphone granted gives Accessibility. Every other case, both granted included, gives
    // Microphone.
    if (text.contains(u"permission")) {
        if (!microphoneAuthorized && !accessibilityGranted)
            return PermissionType::Both;
        if (microphoneAuthorized && !accessibilityGranted)
            return PermissionType::Accessibility;
        return PermissionType::Microphone;
    }
    return std::nullopt;
}

CompactTranscriptionModel::CompactTranscriptionModel(const OverlayEnvironment& environment, QObject* parent)
    : TranscriptionViewModel(environment, kLevelCount, parent)
{
    // Only levels above kLoggedLevel (0.1) are logged, and the message goes to the logger as a
    // callable rather than as a built string.
    connect(&levels_, &LevelSampler::sampled, this, [](float level) {
        if (level > kLoggedLevel)
            AppLogger::log(LogLevel::Debug, LogCategory::Audio,
                           [level] { return QStringLiteral("Audio level: ") + shortestDecimalText(level); });
    });
}

CompactTranscriptionModel::~CompactTranscriptionModel() = default;

bool CompactTranscriptionModel::showsTime() const
{
    return isRecording() || isProcessing();
}

bool CompactTranscriptionModel::showsCancel() const
{
    return isProcessing() || state().kind() == TranscriptionState::Kind::Failed;
}

CompactTranscriptionModel::MiddleSlot CompactTranscriptionModel::middleSlot() const
{
    return state().kind() == TranscriptionState::Kind::Failed ? MiddleSlot::Error : MiddleSlot::Waveform;
}

std::optional<QString> CompactTranscriptionModel::processingStage() const
{
    // The stage follows shownKind(), not state().kind(); any kind other than Processing or
    // Transcribing gives no stage text.
    switch (shownKind()) {
    case TranscriptionState::Kind::Processing:
        return QStringLiteral("Processing audio...");
    case TranscriptionState::Kind::Transcribing:
        return QStringLiteral("Transcribing...");
    default:
        return std::nullopt;
    }
}

void CompactTranscriptionModel::stop()
{
    // The state shows how the dictation ends; a refused stop changes nothing.
    static_cast<void>(environment_.transcription.stopRecording());
}

void CompactTranscriptionModel::cancel()
{
    static_cast<void>(environment_.transcription.cancel());
}

void CompactTranscriptionModel::retry()
{
    static_cast<void>(environment_.transcription.retry());  // a failure shows in the state
}

void CompactTranscriptionModel::handleStateChange()
{
    const TranscriptionState& now = state();
    AppLogger::log(LogLevel::Debug, LogCategory::Ui,
                   [&now] { return QStringLiteral("CompactTranscriptionView state: ") + now.caseName(); });
    // The recording shortcut is active only while the state is Recording, and every other change
    // switches it off.
    environment_.shortcuts.setRecordingShortcutActive(now.kind() == TranscriptionState::Kind::Recording);
    // Any kind other than Recording resets levels_, so levels are not carried past the end of a
    // recording.
    if (now.kind() != TranscriptionState::Kind::Recording)
        levels_.reset();
    // Only Completed schedules hide_, after kHideAfterCompleted (500 ms).
    if (now.kind() == TranscriptionState::Kind::Completed)
        hide_.schedule(kHideAfterCompleted);
    if (now.kind() == TranscriptionState::Kind::Failed)
        checkPermissionError();
}

void CompactTranscriptionModel::checkPermissionError()
{
    const TranscriptionState& failed = state();
    // Only the Authorized status counts as granted, and any other microphone status is passed as
    // not authorized. That steers a bare "permission" description to Both or Microphone.
    const bool microphoneAuthorized =
        environment_.microphone.authorizationStatus() == platform::MicrophoneAuthorization::Authorized;
    const std::optional<PermissionType> type = permissionAlertFor(
        failed.error(), failed.errorDescription(), microphoneAuthorized, environment_.shortcuts.hasAccessibilityPermissions());
    // An unset presentPermissionAlert callback skips the alert, as does a failure that calls for
    // none.
    if (type && environment_.presentPermissionAlert)
        environment_.presentPermissionAlert(*type);
}

}  // namespace ondral
