#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace ondral {

// The dictation's own user-facing errors, each with a fixed English
// description and, for some, a recovery suggestion.
class TranscriptionError : public std::exception {
public:
    enum class Kind {
        RecordingFailed,
        ModelDownloadFailed,
        ModelLoadFailed,
        ServerError,
        AudioProcessingFailed,
        TranscriptionFailed,
        PostProcessingFailed,
        SystemError,
        NotRecording,
        AlreadyRecording,
        MicrophonePermissionDenied,
        AudioDeviceUnavailable,
        ModelNotAvailable,
        NetworkUnavailable,
        RequestTimeout,
        InvalidResponse,
        InsufficientStorage,
        InsufficientMemory,
        // Its message says why; nothing is recorded that could not be sent.
        BackendNotConfigured,
    };

    // For the kinds without a payload.
    explicit TranscriptionError(Kind kind);
    static TranscriptionError recordingFailed(QString message);
    static TranscriptionError modelDownloadFailed(QString message);
    static TranscriptionError modelLoadFailed(QString message);
    static TranscriptionError serverError(int code, QString message);
    static TranscriptionError audioProcessingFailed(QString message);
    static TranscriptionError transcriptionFailed(QString message);
    static TranscriptionError postProcessingFailed(QString message);
    static TranscriptionError systemError(QString message);
    static TranscriptionError backendNotConfigured(QString reason);

    Kind kind() const { return kind_; }
    // The text of the kinds with a payload; ServerError's message.
    const QString& message() const { return message_; }
    // ServerError's status code.
    int code() const { return code_; }

    QString errorDescription() const;
    std::optional<QString> recoverySuggestion() const;
    const char* what() const noexcept override { return what_.c_str(); }

    // Same kind and payload.
    friend bool operator==(const TranscriptionError& a, const TranscriptionError& b)
    {
        return a.kind_ == b.kind_ && a.code_ == b.code_ && a.message_ == b.message_;
    }

private:
    TranscriptionError(Kind kind, int code, QString message);

    Kind kind_;
    int code_ = 0;
    QString message_;
    std::string what_;
};

}  // namespace ondral
