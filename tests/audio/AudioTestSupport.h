#pragma once

#include "audio/AudioRecorderError.h"
#include "support/EventLoop.h"
#include "support/FutureResults.h"
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ondral::test {

// Signed 16-bit little-endian PCM of the given samples.
QByteArray pcm(const std::vector<std::int16_t>& samples);
// A mono signal with speech-like content: two tones and a little noise.
QByteArray richSignal(int sampleRate, double seconds);
// A RIFF/WAVE file of 16-bit PCM.
void writeWav(const QString& path, const QByteArray& pcm, int sampleRate, int channels);

// What ffprobe, an independent reader, says of an audio file.
struct ProbedAudio {
    QString codec;
    int sampleRate = 0;
    int channels = 0;
    qint64 bitRate = 0;
    double duration = 0.0;  // of the container
    QString title;
    QString encoder;
};
// Empty when ffprobe is missing or cannot read the file.
std::optional<ProbedAudio> probeAudio(const QString& path);
bool haveFfprobe();
// The size of the file's largest audio packet (an AAC frame) as ffprobe reads it; 0 when it cannot.
qint64 largestPacketSize(const QString& path);
// The file decoded by the ffmpeg command to 16 kHz mono signed 16-bit samples.
std::vector<std::int16_t> decodeWithFfmpeg(const QString& path);
double rms(const std::vector<std::int16_t>& samples);
// The names of the file's top-level MP4 boxes, in order.
QStringList topLevelBoxes(const QString& path);

// The code of the recorder error an operation failed with; nothing (and a test failure) otherwise.
template <typename T>
std::optional<AudioRecorderError::Code> recorderErrorOf(QFuture<T> future)
{
    const std::optional<AudioRecorderError> error = failureAs<AudioRecorderError>(future);
    return error ? std::optional(error->code()) : std::nullopt;
}

}  // namespace ondral::test
