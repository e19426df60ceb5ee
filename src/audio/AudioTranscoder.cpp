/*
 * Converts a recording to M4A on a worker thread through an injected or process-wide exporter, and
 * falls back to the passthrough preprocessor when the conversion does not complete. transcode()
 * captures the exporter by reference and the recording by value, so the task can outlive the call
 * but not the exporter. The exporter polls the promise's cancellation through a callback. A
 * completed conversion logs the size change and resolves to the temporary file; any other outcome
 * deletes the output first. A cancelled task then adds no result, and otherwise the passthrough's
 * result or exception settles the future.
 */
#include "audio/AudioTranscoder.h"

#include "core/Logging.h"
#include "core/NumberText.h"
#include "platform/linux/FfmpegAudioExporter.h"

#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace ondral {

namespace {

// A function-local static, so one exporter is built on first use and shared by every
// default-constructed transcoder until the program exits.
platform::AudioExporter& systemExporter()
{
    static platform::FfmpegAudioExporter exporter;  // keeps no state
    return exporter;
}

void logSizes(const QString& recordingPath, const QString& exportedPath)
{
    const QFileInfo recording(recordingPath);
    const QFileInfo exported(exportedPath);
    // Logs nothing when either file is missing, so the sizes below come from existing files.
    if (!recording.exists() || !exported.exists())
        return;
    const qint64 before = recording.size();
    const qint64 after = exported.size();
    // Sizes are whole kilobytes, truncated: 2,048,000 and 512,000 bytes give "2000KB → 500KB
    // (ratio: 25.0%)".
    AppLogger::log(LogLevel::Debug, LogCategory::Transcription, [&] {
        const double ratio = static_cast<double>(after) / static_cast<double>(before) * 100.0;
        return QStringLiteral("Audio optimized: %1KB → %2KB (ratio: %3%)")
            .arg(before / 1024)
            .arg(after / 1024)
            .arg(fixedDecimalText(ratio, 1));
    });
}

}  // namespace

AudioTranscoder::AudioTranscoder() : exporter_(systemExporter()) {}

AudioTranscoder::AudioTranscoder(platform::AudioExporter& exporter) : exporter_(exporter) {}

QFuture<EncodedAudio> AudioTranscoder::transcode(const AudioRecording& recording) const
{
    // Bound to a local reference so the lambda captures the exporter itself rather than this; the
    // transcoder may go away while the task runs, but the exporter may not.
    platform::AudioExporter& exporter = exporter_;
    return QtConcurrent::run([&exporter, recording](QPromise<EncodedAudio>& promise) {
        using Status = platform::AudioExporter::Result::Status;
        const QString input = recording.fileURL().toLocalFile();
        const QString output = temporaryAudioPath(QStringLiteral("m4a"));
        // The last argument is the cancellation check, which turns true once the returned future
        // is cancelled.
        const platform::AudioExporter::Result result = exporter.exportToM4a(
            input, output, {kTitle, kSoftware},
            [&promise] { return promise.isCanceled(); });

        if (result.status == Status::Completed) {
            logSizes(input, output);
            promise.addResult(EncodedAudio::ofTemporaryFile(output));
            return;
        }
        QFile::remove(output);  // a conversion that did not complete leaves nothing behind
        // A cancelled future gets no result, not even the passthrough's.
        if (promise.isCanceled())
            return;
        if (result.status == Status::Failed && result.error) {
            AppLogger::log(LogLevel::Warning, LogCategory::Transcription, [&] {
                return QStringLiteral("Export optimization failed: %1. Using passthrough.").arg(*result.error);
            });
        }
        // The passthrough's exception, such as FileSystemError, becomes the future's failure
        // instead of escaping the worker.
        try {
            promise.addResult(PassthroughAudioPreprocessor().prepare(recording));
        } catch (...) {
            promise.setException(std::current_exception());  // keeps the error's type
        }
    });
}

}  // namespace ondral
