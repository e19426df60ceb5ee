/*
 * Prepares a recording for upload and ties any temporary copy to the lifetime of the resulting
 * value. EncodedAudio holds the file's URL and, for a temporary copy, a shared TemporaryFile whose
 * destructor or cleanup() deletes it once. PassthroughAudioPreprocessor sends an .m4a recording
 * directly and copies anything else to a fresh temporary .m4a path. prepareForUpload() runs that
 * work on a thread-pool thread and passes any exception to the future unchanged.
 */
#include "audio/AudioPreprocessor.h"

#include "audio/FileSystemError.h"
#include "core/Logging.h"
#include "core/Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace ondral {

class EncodedAudio::TemporaryFile {
public:
    explicit TemporaryFile(QString path) : path_(std::move(path)) {}
    ~TemporaryFile() { remove(); }

    void remove()
    {
        // exchange() lets only the first of several calls, or the destructor after cleanup(),
        // attempt the removal.
        if (removed_.exchange(true))
            return;
        // A file already gone is not an error; only a failed removal of an existing file is
        // logged.
        if (QFileInfo::exists(path_) && !QFile::remove(path_)) {
            AppLogger::log(LogLevel::Warning, LogCategory::Transcription,
                           [&] { return QStringLiteral("Could not remove temporary audio file %1").arg(path_); });
        }
    }

private:
    QString path_;
    std::atomic<bool> removed_{false};
};

EncodedAudio EncodedAudio::ofRecording(const QUrl& fileURL)
{
    EncodedAudio audio;
    audio.url_ = fileURL;
    return audio;
}

EncodedAudio EncodedAudio::ofTemporaryFile(const QString& path)
{
    EncodedAudio audio;
    audio.url_ = QUrl::fromLocalFile(path);
    // Shared among copies, so the file goes when the last copy is destroyed or cleanup() runs.
    audio.temporary_ = std::make_shared<TemporaryFile>(path);
    return audio;
}

void EncodedAudio::cleanup() const
{
    if (temporary_)
        temporary_->remove();
}

QString temporaryAudioPath(const QString& extension)
{
    return QDir::tempPath() + QLatin1Char('/') + newUuidString() + QLatin1Char('.') + extension;
}

EncodedAudio PassthroughAudioPreprocessor::prepare(const AudioRecording& recording) const
{
    const QString source = recording.fileURL().toLocalFile();
    // The suffix is compared lower-cased, so "take.M4A" is also sent as it is.
    if (QFileInfo(source).suffix().toLower() == QLatin1String("m4a"))
        return EncodedAudio::ofRecording(recording.fileURL());

    const QString copy = temporaryAudioPath(QStringLiteral("m4a"));
    QFile file(source);
    if (!file.copy(copy)) {
        QFile::remove(copy);  // never leave a partial copy behind
        throw FileSystemError(QStringLiteral("Could not copy %1: %2").arg(source, file.errorString()), source);
    }
    return EncodedAudio::ofTemporaryFile(copy);
}

QFuture<EncodedAudio> PassthroughAudioPreprocessor::prepareForUpload(const AudioRecording& recording) const
{
    // Thrown errors keep their type only when handed to the promise (QtConcurrent would wrap them).
    return QtConcurrent::run([recording](QPromise<EncodedAudio>& promise) {
        try {
            // A fresh preprocessor runs on the pool thread with the recording captured by value.
            promise.addResult(PassthroughAudioPreprocessor().prepare(recording));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

}  // namespace ondral
