#pragma once

#include "audio/AudioFormat.h"
#include "audio/Duration.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <stdexcept>

namespace ondral {

// Why a recording value was refused.
class AudioRecordingError : public std::runtime_error {
public:
    enum class Code {
        InvalidSampleRate,
        InvalidChannelCount,
        FileNotFound,
        SampleRateTooLow,
        InvalidFileURL,
        ZeroDuration,
        EmptyFile,
        SessionFinalized,
        SessionAlreadyFinalized,
    };

    static AudioRecordingError invalidSampleRate(double sampleRate);
    static AudioRecordingError invalidChannelCount(int channels);
    static AudioRecordingError fileNotFound(const QUrl& fileURL);
    static AudioRecordingError sampleRateTooLow(double sampleRate);
    static AudioRecordingError invalidFileURL();
    static AudioRecordingError zeroDuration();
    static AudioRecordingError emptyFile();
    static AudioRecordingError sessionFinalized();
    static AudioRecordingError sessionAlreadyFinalized();

    Code code() const { return code_; }
    QString errorDescription() const { return QString::fromUtf8(what()); }

private:
    AudioRecordingError(Code code, const QString& description);
    Code code_;
};

// One finished recording on disk.
class AudioRecording {
public:
    // Throws AudioRecordingError for a URL that is not a file URL and for a
    // sample rate that is not above 0. The format follows from the file's
    // extension (any case); an unknown or missing extension gives wav.
    AudioRecording(const QUrl& fileURL, Duration duration, double sampleRate, int channels,
                   std::optional<int> bitRate = std::nullopt, QUuid id = QUuid::createUuid(),
                   QDateTime createdAt = QDateTime::currentDateTimeUtc());

    const QUuid& id() const { return id_; }
    const QUrl& fileURL() const { return fileURL_; }
    const Duration& duration() const { return duration_; }
    AudioFormat format() const { return format_; }
    const QDateTime& createdAt() const { return createdAt_; }
    double sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    std::optional<int> bitRate() const { return bitRate_; }

    // The file's size in bytes; 0 when it cannot be read.
    qint64 fileSize() const;
    // Removes the file; nothing to do when it is gone already. Throws FileSystemError.
    void deleteFile() const;

    friend bool operator==(const AudioRecording&, const AudioRecording&) = default;

    // {"id", "fileURL", "duration", "format", "createdAt", "sampleRate", "channels", "bitRate"?},
    // dates as seconds since 2001-01-01.
    QByteArray toJson() const;
    // Throws DecodingError; runs no validation.
    static AudioRecording fromJson(const QJsonObject& object);

private:
    AudioRecording() = default;

    QUuid id_;
    QUrl fileURL_;
    Duration duration_ = Duration::unchecked(0.0);
    AudioFormat format_ = AudioFormat::Wav;
    QDateTime createdAt_;
    double sampleRate_ = 0.0;
    int channels_ = 0;
    std::optional<int> bitRate_;
};

size_t qHash(const AudioRecording& recording, size_t seed = 0);

}  // namespace ondral
