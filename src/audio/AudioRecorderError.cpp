/*
 * Builds the recorder's error values and the texts the user sees for them. Each factory fills a
 * few fields, some with a second meaning: for InsufficientStorage the size fields hold the bytes
 * free and the bytes needed. The constructor renders the description once into what_, so what()
 * returns it without building text. The description comes from a switch for codes with figures or
 * a payload, and from the kTexts table, indexed by the code, for the rest. The reason and
 * suggestion come from the table, except for the two sound-server codes, whose rows hold no
 * suggestion.
 */
#include "audio/AudioRecorderError.h"

#include "audio/SoundServerTexts.h"
#include "core/NumberText.h"

#include <iterator>
#include <utility>

namespace ondral {

// Delegates with zero figures and no folder, which suits the codes whose description comes from
// kTexts alone.
AudioRecorderError::AudioRecorderError(Code code) : AudioRecorderError(code, 0.0, 0, 0) {}

// what_ is initialized after every field errorDescription reads, because members are built in the
// order the header declares them; problem_ is still empty here.
AudioRecorderError::AudioRecorderError(Code code, double seconds, qint64 fileSize, qint64 maximumSize, QString folder)
    : code_(code),
      seconds_(seconds),
      fileSize_(fileSize),
      maximumSize_(maximumSize),
      folder_(std::move(folder)),
      what_(errorDescription().toUtf8())
{
}

AudioRecorderError AudioRecorderError::recordingTooShort(double seconds)
{
    return {Code::RecordingTooShort, seconds, 0, 0};
}

AudioRecorderError AudioRecorderError::recordingTooLong(double seconds)
{
    return {Code::RecordingTooLong, seconds, 0, 0};
}

AudioRecorderError AudioRecorderError::fileTooLarge(qint64 size, qint64 maximum)
{
    return {Code::FileTooLarge, 0.0, size, maximum};
}

AudioRecorderError AudioRecorderError::insufficientStorage(QString folder, qint64 available, qint64 required)
{
    // The available bytes go into the file-size field and the required bytes into the maximum-size
    // field; availableBytes() and requiredBytes() read them back from there.
    return {Code::InsufficientStorage, 0.0, available, required, std::move(folder)};
}

AudioRecorderError AudioRecorderError::diskFull(QString folder)
{
    return {Code::DiskFull, 0.0, 0, 0, std::move(folder)};
}

AudioRecorderError AudioRecorderError::withProblem(Code code, QString problem)
{
    AudioRecorderError error(code, 0.0, 0, 0);
    error.problem_ = std::move(problem);
    // The constructor rendered what_ while problem_ was still empty, so it is rendered again now
    // that the problem is set; without this, what() would leave the problem out.
    error.what_ = error.errorDescription().toUtf8();
    return error;
}

AudioRecorderError AudioRecorderError::captureUnavailable(QString problem)
{
    return withProblem(Code::CaptureUnavailable, std::move(problem));
}

AudioRecorderError AudioRecorderError::savingFailed(QString problem)
{
    return withProblem(Code::SavingFailed, std::move(problem));
}

namespace {

// One row of user texts. A null pointer marks a text that is built elsewhere: descriptions in
// errorDescription's switch, suggestions in recoverySuggestion.
struct Texts {
    const char* description;  // of the cases without a payload
    const char* reason;
    const char* suggestion;
};

// In the order of AudioRecorderError::Code.
constexpr Texts kTexts[] = {
    {nullptr, "Recording duration is below the minimum threshold.", "Record for at least one second."},
    {nullptr, "Recording duration exceeded the maximum allowed time.", "Stop recording before recording limit."},
    {nullptr, "The recorded file exceeds the maximum upload size.", "Try using a shorter recording or lower quality settings."},
    {"Microphone access denied", "Ondral needs permission to access your microphone.",
     "Allow microphone access in your desktop's privacy or sound settings."},
    {"Not currently recording", "No active recording session found.",
     "Start a new recording using the keyboard shortcut or the tray menu."},
    {"Failed to start recording", "The audio capture system could not be initialized.",
     "Try again. If the problem persists, restart Ondral."},
    {"Unable to access storage location", "Cannot write to the recordings directory.",
     "Check disk space and permissions for the recordings folder."},
    {"Failed to read audio file", "The recorded audio file could not be accessed.",
     "Try recording again. The file may have been corrupted."},
    {"Invalid audio format", "The audio format is not supported.",
     "Use a different audio input device or check your audio settings."},
    {"Selected audio device is not available", "The selected microphone is disconnected or in use.",
     "Check your microphone connection or select a different device in Settings."},
    {"Failed to configure audio capture session", "Unable to configure the selected audio input device.",
     "Try selecting a different microphone in Settings or restart the app."},
    {"Failed to initialize audio file writer", "Could not create the audio file for recording.",
     "Check available disk space and try again."},
    {"Audio device disconnected during recording", "The microphone was unplugged or became unavailable.",
     "Reconnect your microphone and try again."},
    {nullptr, "The disk that holds the recordings is nearly full.", "Free up disk space and try again."},
    {nullptr, "The disk that holds the recordings filled up during the recording.", "Free up disk space and try again."},
    {nullptr, "The microphone could not be opened or delivered no audio.",
     "Check that the microphone is connected and not muted, or choose another one in the Audio settings."},
    {nullptr, "The audio file could not be completed.",
     "Try again. If it happens again, check the disk that holds the recordings."},
    {nullptr, "No sound server answers, so no microphone is found.", nullptr},
    {"The sound server went away during the recording", "No microphone can be heard until it runs again.", nullptr},
};
// Checks only that there is one row for each code up to the last one; the rows' order must still
// match the enum by hand, since textsOf indexes by the code's value.
static_assert(std::size(kTexts) == static_cast<std::size_t>(AudioRecorderError::Code::SoundServerLost) + 1);

const Texts& textsOf(AudioRecorderError::Code code)
{
    // There is no bounds check here; the static_assert above ties the table's length to the enum.
    return kTexts[static_cast<std::size_t>(code)];
}

// The room free and the room a recording needs, each rounded away from the
// other so that neither reads as the limit.
std::pair<QString, QString> roomTexts(const AudioRecorderError& error)
{
    return {dataSizeText(error.availableBytes(), Rounding::Down), dataSizeText(error.requiredBytes(), Rounding::Up)};
}

}  // namespace

QString AudioRecorderError::errorDescription() const
{
    switch (code_) {
    // Each figure rounds away from the limit it missed, so that it never reads as the limit.
    case Code::RecordingTooShort:
        // For example, 0.96 s shows as 0.9s rather than 1.0s, which would read as meeting the
        // one-second minimum.
        return QStringLiteral("Recording too short: %1s").arg(fixedDecimalText(seconds_, 1, Rounding::Down));
    case Code::RecordingTooLong:
        // Likewise, 300.04 s shows as 300.1s, not as 300.0s.
        return QStringLiteral("Recording too long: %1s").arg(fixedDecimalText(seconds_, 1, Rounding::Up));
    // With a maximum of 52,428,800 bytes, the limit shows as 52MB (52.43 rounded down), and a
    // 52,500,000-byte file shows as 53MB.
    case Code::FileTooLarge:
        // Whole decimal megabytes.
        return QStringLiteral("File too large: %1MB (maximum: %2MB)")
            .arg(fixedDecimalText(fileSize_ / 1e6, 0, Rounding::Up), fixedDecimalText(maximumSize_ / 1e6, 0, Rounding::Down));
    case Code::InsufficientStorage: {
        const auto [free, needed] = roomTexts(*this);
        return QStringLiteral("Not enough disk space to record: %1 is free in %2, and a recording needs up to %3")
            .arg(free, folder_, needed);
    }
    case Code::DiskFull:
        return QStringLiteral("The disk is full: the recording could not be saved in %1").arg(folder_);
    case Code::CaptureUnavailable:
        return problem_;
    case Code::SavingFailed:
        return QStringLiteral("The recording could not be saved: %1").arg(problem_);
    case Code::SoundServerUnavailable:
        // What to do goes with it: the overlay shows the description alone.
        return soundServer::notAnsweringAdvice();
    // Reached only by codes whose table row has a description; every code with a null description
    // is handled by a case above.
    default:
        return QString::fromUtf8(textsOf(code_).description);
    }
}

QString AudioRecorderError::shortDescription() const
{
    // Only the disk-space refusal has a shorter form, which drops the folder from the full
    // description.
    if (code_ != Code::InsufficientStorage)
        return errorDescription();
    // Not const, because replace changes the strings in place.
    auto [free, needed] = roomTexts(*this);
    // Each figure stays with its unit where the line breaks.
    return QStringLiteral("Not enough disk space: %1 free, %2 needed")
        .arg(free.replace(u' ', QChar::Nbsp), needed.replace(u' ', QChar::Nbsp));
}

QString AudioRecorderError::failureReason() const
{
    return QString::fromUtf8(textsOf(code_).reason);
}

QString AudioRecorderError::recoverySuggestion() const
{
    // The two sound-server codes have no suggestion in the table, so theirs come from the shared
    // sound-server texts.
    if (code_ == Code::SoundServerUnavailable)
        return soundServer::kStartItInATerminal;
    if (code_ == Code::SoundServerLost)
        return soundServer::startItAdvice();
    return QString::fromUtf8(textsOf(code_).suggestion);
}

}  // namespace ondral
