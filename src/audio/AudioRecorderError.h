#pragma once

#include <QString>

#include <stdexcept>

namespace ondral {

// The recorder's failures, each with a description, a failure reason and a
// recovery suggestion for the user.
class AudioRecorderError : public std::exception {
public:
    enum class Code {
        RecordingTooShort,
        RecordingTooLong,
        FileTooLarge,
        PermissionDenied,
        NotRecording,
        RecordingFailed,
        StorageUnavailable,
        ReadingFailed,
        InvalidFormat,
        DeviceUnavailable,
        SessionConfigurationFailed,
        WriterInitializationFailed,
        DeviceDisconnected,
        InsufficientStorage,  // before a recording: less room than a full-length one takes
        DiskFull,             // during a recording: the file could take no more audio
        CaptureUnavailable,   // the input could not be opened, or delivered no audio
        SavingFailed,         // the file could not be completed for another reason than a full disk
        SoundServerUnavailable,  // no sound server answers, so no input can be found
        SoundServerLost,         // the sound server went away during the recording
    };

    // For the cases without a payload.
    explicit AudioRecorderError(Code code);
    static AudioRecorderError recordingTooShort(double seconds);
    static AudioRecorderError recordingTooLong(double seconds);
    static AudioRecorderError fileTooLarge(qint64 size, qint64 maximum);
    static AudioRecorderError insufficientStorage(QString folder, qint64 available, qint64 required);
    static AudioRecorderError diskFull(QString folder);
    // `problem`: what the sound server or the input said.
    static AudioRecorderError captureUnavailable(QString problem);
    // `problem`: what the file writer said.
    static AudioRecorderError savingFailed(QString problem);

    Code code() const { return code_; }
    double seconds() const { return seconds_; }  // of RecordingTooShort and RecordingTooLong
    qint64 fileSize() const { return fileSize_; }  // of FileTooLarge
    qint64 maximumSize() const { return maximumSize_; }
    // Of InsufficientStorage and DiskFull: the recordings folder; of
    // InsufficientStorage: the bytes free there and those a recording needs.
    const QString& folder() const { return folder_; }
    qint64 availableBytes() const { return fileSize_; }
    qint64 requiredBytes() const { return maximumSize_; }

    QString errorDescription() const;
    // The description for where there is little room (the overlay's error
    // card): the disk-space refusal keeps its figures and leaves out the
    // folder; every other description is short enough as it is.
    QString shortDescription() const;
    QString failureReason() const;
    QString recoverySuggestion() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    AudioRecorderError(Code code, double seconds, qint64 fileSize, qint64 maximumSize, QString folder = {});
    static AudioRecorderError withProblem(Code code, QString problem);

    Code code_;
    double seconds_;
    qint64 fileSize_;  // or the bytes available
    qint64 maximumSize_;  // or the bytes required
    QString folder_;
    QString problem_;
    QByteArray what_;
};

}  // namespace ondral
