#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

namespace ondral::platform {

// How a recording is encoded: AAC in an M4A container.
struct AudioEncoderSettings {
    int sampleRate = 16000;
    int channels = 1;
    int bitRate = 32000;

    friend bool operator==(const AudioEncoderSettings&, const AudioEncoderSettings&) = default;
};

// The writer could not be made, or failed to write or finish the file.
class AudioWriterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Encodes PCM into one audio file while it arrives, so that finishing only
// flushes the encoder and closes the file. The file comes into being with
// the writer, readable by the user alone. Not thread-safe: one thread at a time.
class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;

    // Encodes signed 16-bit interleaved PCM (whole frames). Returns false when
    // the writer no longer accepts audio (failed, finished or cancelled).
    virtual bool append(const QByteArray& pcm) = 0;
    // Flushes and closes the file. Throws AudioWriterError when the file could
    // not be completed, or when nothing was written (the file is removed then).
    virtual void finish() = 0;
    // Abandons the file; what was written stays on disk for the owner to remove.
    virtual void cancel() = 0;
};

class AudioFileWriterFactory {
public:
    virtual ~AudioFileWriterFactory() = default;
    // A writer for a new file at `path`, which it creates. Throws AudioWriterError.
    virtual std::unique_ptr<AudioFileWriter> create(const QString& path, const AudioEncoderSettings& settings) = 0;
};

}  // namespace ondral::platform
