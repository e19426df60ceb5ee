#pragma once

#include "audio/AudioRecording.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <memory>

namespace ondral {

// An upload-ready audio file. When the file is a temporary copy or
// conversion, it belongs to the value: cleanup() removes it, and so does the
// end of the last copy of the value, so a temporary file never outlives its
// use, also on a failure path. Keep the value until the upload is done.
// The recording's own file is never removed here.
class EncodedAudio {
public:
    static inline const QString kMimeType = QStringLiteral("audio/m4a");

    // The recording's own file, sent as it is.
    static EncodedAudio ofRecording(const QUrl& fileURL);
    // A temporary file made for the upload.
    static EncodedAudio ofTemporaryFile(const QString& path);

    const QUrl& url() const { return url_; }
    const QString& mime() const { return kMimeType; }
    bool isTemporary() const { return static_cast<bool>(temporary_); }
    // Removes the temporary file, if this is one. Calling it again does nothing.
    void cleanup() const;

private:
    class TemporaryFile;
    QUrl url_;
    std::shared_ptr<TemporaryFile> temporary_;
};

// A step that prepares a recording for upload.
class AudioPreprocessor {
public:
    virtual ~AudioPreprocessor() = default;
    // Resolves to the upload-ready file; fails with FileSystemError.
    virtual QFuture<EncodedAudio> prepareForUpload(const AudioRecording& recording) const = 0;
};

// Sends an M4A recording as it is; any other file is copied byte for byte to
// a temporary .m4a name (its content stays what it was).
class PassthroughAudioPreprocessor final : public AudioPreprocessor {
public:
    // Synchronous: copies non-M4A files on the calling thread. Throws FileSystemError.
    EncodedAudio prepare(const AudioRecording& recording) const;
    QFuture<EncodedAudio> prepareForUpload(const AudioRecording& recording) const override;
};

// A new path in the temporary folder: "<upper-case UUID>.<extension>". Creates no file.
QString temporaryAudioPath(const QString& extension);

}  // namespace ondral
