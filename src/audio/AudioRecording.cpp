/*
 * Implements the value that describes one finished recording file, along with the error type that
 * refuses bad values. The constructor checks the URL and the sample rate before storing anything,
 * and takes the format from the file's extension; the file itself is only read for its size and
 * removed on request. toJson writes the fields in a fixed key order. fromJson rebuilds a value
 * field by field through the private default constructor, throwing DecodingError on a missing or
 * malformed key but skipping the constructor's checks. qHash covers the same fields as the
 * defaulted equality.
 */
#include "audio/AudioRecording.h"

#include "audio/FileSystemError.h"
#include "core/JsonDecoding.h"
#include "core/NumberText.h"
#include "core/OrderedJson.h"
#include "core/ReferenceDate.h"
#include "core/Uuid.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

namespace ondral {

// The description is converted once to the std::string that what() returns; errorDescription()
// converts it back.
AudioRecordingError::AudioRecordingError(Code code, const QString& description)
    : std::runtime_error(description.toStdString()), code_(code)
{
}

AudioRecordingError AudioRecordingError::invalidSampleRate(double sampleRate)
{
    return {Code::InvalidSampleRate, QStringLiteral("Invalid sample rate: ") + shortestDecimalText(sampleRate)};
}

AudioRecordingError AudioRecordingError::invalidChannelCount(int channels)
{
    return {Code::InvalidChannelCount, QStringLiteral("Invalid channel count: %1").arg(channels)};
}

AudioRecordingError AudioRecordingError::fileNotFound(const QUrl& fileURL)
{
    return {Code::FileNotFound, QStringLiteral("Audio file not found: ") + fileURL.path()};
}

AudioRecordingError AudioRecordingError::sampleRateTooLow(double sampleRate)
{
    return {Code::SampleRateTooLow,
            QStringLiteral("Sample rate too low for transcription: %1 Hz").arg(shortestDecimalText(sampleRate))};
}

AudioRecordingError AudioRecordingError::invalidFileURL()
{
    return {Code::InvalidFileURL, QStringLiteral("Invalid file URL")};
}

AudioRecordingError AudioRecordingError::zeroDuration()
{
    return {Code::ZeroDuration, QStringLiteral("Audio recording has zero duration")};
}

AudioRecordingError AudioRecordingError::emptyFile()
{
    return {Code::EmptyFile, QStringLiteral("Audio file is empty")};
}

AudioRecordingError AudioRecordingError::sessionFinalized()
{
    return {Code::SessionFinalized, QStringLiteral("Recording session already finalized")};
}

AudioRecordingError AudioRecordingError::sessionAlreadyFinalized()
{
    return {Code::SessionAlreadyFinalized, QStringLiteral("Session was already finalized")};
}

namespace {

AudioFormat formatOfFile(const QUrl& fileURL)
{
    // The extension is lowercased first, so take.M4A and take.m4a give the same format.
    return audioFormatFromRawValue(QFileInfo(fileURL.path()).suffix().toLower()).value_or(AudioFormat::Wav);
}

}  // namespace

AudioRecording::AudioRecording(const QUrl& fileURL, Duration duration, double sampleRate, int channels,
                               std::optional<int> bitRate, QUuid id, QDateTime createdAt)
{
    if (!fileURL.isLocalFile())
        throw AudioRecordingError::invalidFileURL();
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (!(sampleRate > 0.0))
        throw AudioRecordingError::invalidSampleRate(sampleRate);
    id_ = id;
    fileURL_ = fileURL;
    duration_ = duration;
    createdAt_ = std::move(createdAt);
    sampleRate_ = sampleRate;
    channels_ = channels;
    bitRate_ = bitRate;
    format_ = formatOfFile(fileURL);
}

qint64 AudioRecording::fileSize() const
{
    const QFileInfo info(fileURL_.toLocalFile());
    return info.exists() ? info.size() : 0;
}

void AudioRecording::deleteFile() const
{
    const QString path = fileURL_.toLocalFile();
    if (!QFileInfo::exists(path))
        return;
    QFile file(path);
    // The path goes into the error twice, in its text and as its own field, together with Qt's
    // reason for the failure.
    if (!file.remove())
        throw FileSystemError(QStringLiteral("Could not remove %1: %2").arg(path, file.errorString()), path);
}

QByteArray AudioRecording::toJson() const
{
    json::OrderedObject object;
    object.add(QStringLiteral("id"), uuidString(id_))
        .add(QStringLiteral("fileURL"), fileURL_.toString(QUrl::FullyEncoded))
        .add(QStringLiteral("duration"), duration_.toJson())
        .add(QStringLiteral("format"), ondral::toJson(format_))
        .add(QStringLiteral("createdAt"), secondsSinceReferenceDate(createdAt_))
        .add(QStringLiteral("sampleRate"), sampleRate_)
        .add(QStringLiteral("channels"), channels_);
    // An absent bit rate leaves the key out rather than writing null; fromJson reads it back as
    // optional.
    if (bitRate_)
        object.add(QStringLiteral("bitRate"), *bitRate_);
    return object.toJson();
}

AudioRecording AudioRecording::fromJson(const QJsonObject& object)
{
    AudioRecording recording;
    const QString idText = json::requireString(object, QStringLiteral("id"));
    const auto id = uuidFromString(idText);
    if (!id)
        throw DecodingError::dataCorrupted(QStringLiteral("id"), QStringLiteral("Invalid UUID string: %1").arg(idText));
    recording.id_ = *id;
    const QString url = json::requireString(object, QStringLiteral("fileURL"));
    // StrictMode refuses malformed input such as bad percent-encoding instead of correcting it, so
    // a damaged URL fails isValid() below.
    recording.fileURL_ = QUrl(url, QUrl::StrictMode);
    if (!recording.fileURL_.isValid())
        throw DecodingError::dataCorrupted(QStringLiteral("fileURL"), QStringLiteral("Invalid URL string."));
    recording.duration_ = Duration::fromJson(json::requireObject(object, QStringLiteral("duration")));
    // Checked here so that a missing format is reported by name as keyNotFound before
    // audioFormatFromJson sees the value.
    if (!object.contains(QStringLiteral("format")))
        throw DecodingError::keyNotFound(QStringLiteral("format"));
    recording.format_ = audioFormatFromJson(object.value(QStringLiteral("format")));
    recording.createdAt_ = dateFromReferenceSeconds(json::requireNumber(object, QStringLiteral("createdAt")));
    recording.sampleRate_ = json::requireNumber(object, QStringLiteral("sampleRate"));
    recording.channels_ = static_cast<int>(json::requireInteger(object, QStringLiteral("channels")));
    // A fractional bit rate is truncated by the cast.
    if (const auto bitRate = json::optionalNumber(object, QStringLiteral("bitRate")))
        recording.bitRate_ = static_cast<int>(*bitRate);
    return recording;
}

size_t qHash(const AudioRecording& recording, size_t seed)
{
    // bitRate is hashed as its value or -1, together with whether it is set, so an absent bit rate
    // and a bit rate of -1 hash differently. These are all the fields the defaulted operator==
    // compares, which equal values need in order to get equal hashes.
    return qHashMulti(seed, recording.id(), recording.fileURL(), recording.duration(), static_cast<int>(recording.format()),
                      recording.createdAt(), recording.sampleRate(), recording.channels(),
                      recording.bitRate().value_or(-1), recording.bitRate().has_value());
}

}  // namespace ondral
