/*
 * Builds the dictation's user-facing errors. Kinds with a payload are made through named factories
 * that store a message, plus a status code for ServerError only. Kinds without one use the public
 * one-argument constructor, with code 0 and an empty message. The constructor computes the
 * description once and keeps it as a std::string for what(). errorDescription and
 * recoverySuggestion both choose their text by kind, and only some descriptions splice in the
 * stored message or code.
 */
#include "dictation/TranscriptionError.h"

#include "core/HTTPError.h"

namespace ondral {

namespace {

// Shared by the ModelDownloadFailed and ModelNotAvailable suggestions, so both point the user to
// the same place.
const QString kModelsSuggestion = QStringLiteral("Go to Settings > Models to download a transcription model");

}  // namespace

// Delegates with code 0 and an empty message, so two payload-free errors of the same kind compare
// equal.
TranscriptionError::TranscriptionError(Kind kind) : TranscriptionError(kind, 0, {})
{
}

TranscriptionError::TranscriptionError(Kind kind, int code, QString message)
    : kind_(kind), code_(code), message_(std::move(message))
{
    // Computed once here; kind_, code_ and message_ have no setters, so what() cannot go stale.
    what_ = errorDescription().toStdString();
}

TranscriptionError TranscriptionError::recordingFailed(QString message)
{
    // Every factory except serverError stores code 0; only the kind and the message tell these
    // errors apart.
    return {Kind::RecordingFailed, 0, std::move(message)};
}

TranscriptionError TranscriptionError::modelDownloadFailed(QString message)
{
    return {Kind::ModelDownloadFailed, 0, std::move(message)};
}

TranscriptionError TranscriptionError::modelLoadFailed(QString message)
{
    return {Kind::ModelLoadFailed, 0, std::move(message)};
}

TranscriptionError TranscriptionError::serverError(int code, QString message)
{
    // The code is kept exactly as given and takes part in both the description and operator==.
    return {Kind::ServerError, code, std::move(message)};
}

TranscriptionError TranscriptionError::audioProcessingFailed(QString message)
{
    return {Kind::AudioProcessingFailed, 0, std::move(message)};
}

TranscriptionError TranscriptionError::transcriptionFailed(QString message)
{
    return {Kind::TranscriptionFailed, 0, std::move(message)};
}

TranscriptionError TranscriptionError::postProcessingFailed(QString message)
{
    return {Kind::PostProcessingFailed, 0, std::move(message)};
}

TranscriptionError TranscriptionError::systemError(QString message)
{
    return {Kind::SystemError, 0, std::move(message)};
}

TranscriptionError TranscriptionError::backendNotConfigured(QString reason)
{
    // The reason is stored as the message and appended after the fixed prefix in the description.
    return {Kind::BackendNotConfigured, 0, std::move(reason)};
}

QString TranscriptionError::errorDescription() const
{
    switch (kind_) {
    case Kind::RecordingFailed:
        return QStringLiteral("Recording failed: ") + message_;
    case Kind::ModelDownloadFailed:
        return QStringLiteral("Model download failed: ") + message_;
    case Kind::ModelLoadFailed:
        return QStringLiteral("Failed to load model: ") + message_;
    case Kind::ServerError:
        // For example, code 500 with message "busy" gives "Server error (500): " followed by
        // replyReason(500, "busy").
        return QStringLiteral("Server error (%1): ").arg(code_) + replyReason(code_, message_);
    case Kind::AudioProcessingFailed:
        return QStringLiteral("Audio processing failed: ") + message_;
    case Kind::TranscriptionFailed:
        return QStringLiteral("Transcription failed: ") + message_;
    case Kind::PostProcessingFailed:
        return QStringLiteral("Post-processing failed: ") + message_;
    case Kind::SystemError:
        return QStringLiteral("System error: ") + message_;
    // From here on, the kinds have fixed texts that ignore message_ and code_.
    case Kind::NotRecording:
        return QStringLiteral("No active recording to stop");
    case Kind::AlreadyRecording:
        return QStringLiteral("Recording is already in progress");
    case Kind::MicrophonePermissionDenied:
        return QStringLiteral("Microphone access denied. Allow it in your desktop's privacy or sound settings");
    case Kind::AudioDeviceUnavailable:
        return QStringLiteral("No audio input device available");
    case Kind::ModelNotAvailable:
        return QStringLiteral("Transcription model not available. Please download a model in Settings");
    case Kind::NetworkUnavailable:
        return QStringLiteral("No internet connection available");
    case Kind::RequestTimeout:
        return QStringLiteral("Request timed out. Please try again");
    case Kind::InvalidResponse:
        return QStringLiteral("Invalid response from server");
    case Kind::InsufficientStorage:
        return QStringLiteral("Insufficient storage space available");
    case Kind::InsufficientMemory:
        return QStringLiteral("Insufficient memory to complete operation");
    case Kind::BackendNotConfigured:
        return QStringLiteral("Ondral's backend is not configured: ") + message_;
    }
    // Reached only for a value outside the enum, which yields an empty description.
    return {};
}

std::optional<QString> TranscriptionError::recoverySuggestion() const
{
    // Suggestions depend on the kind alone, never on the message.
    switch (kind_) {
    case Kind::ModelDownloadFailed:
    case Kind::ModelNotAvailable:
        return kModelsSuggestion;
    case Kind::MicrophonePermissionDenied:
        return QStringLiteral("Allow Ondral to use the microphone in your desktop's privacy or sound settings");
    case Kind::NetworkUnavailable:
        return QStringLiteral("Check your internet connection and try again");
    case Kind::RequestTimeout:
        return QStringLiteral("Check your connection or try again later");
    case Kind::InsufficientStorage:
        return QStringLiteral("Free up disk space and try again");
    case Kind::InsufficientMemory:
        return QStringLiteral("Close other applications and try again");
    case Kind::BackendNotConfigured:
        return QStringLiteral("Reinstall Ondral");
    // All other kinds, including ServerError, RecordingFailed and InvalidResponse, offer no
    // suggestion.
    default:
        return std::nullopt;
    }
}

}  // namespace ondral
