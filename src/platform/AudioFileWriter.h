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
    // Disk space set aside for the file when it is created, where the file
    // system can, so that a disk filling up meanwhile cannot cut it short;
    // what the finished file does not use is given back.
    qint64 reservedBytes = 0;

    friend bool operator==(const AudioEncoderSettings&, const AudioEncoderSettings&) = default;
};

// The writer could not be made, or failed to write or finish the file.
class AudioWriterError : public std::runtime_error {
public:
    enum class Cause { Other, DiskFull };

    explicit AudioWriterError(const std::string& what, Cause cause = Cause::Other)
        : std::runtime_error(what), cause_(cause)
    {
    }

    // The file system had no room left for the file (or the user's quota was used up).
    bool isDiskFull() const { return cause_ == Cause::DiskFull; }

private:
    Cause cause_;
};

// Encodes PCM into one audio file while it arrives, so that finishing only
// flushes the encoder and closes the file. The file comes into being with
// the writer, readable by the user alone. Not thread-safe: one thread at a time.
class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;

    // Encodes signed 16-bit interleaved PCM (whole frames). Returns false when
    // the writer no longer accepts audio (failed, finished or cancelled); a
    // failure is thrown by finish().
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
    // A writer for a new file at `path`, which it creates. Throws AudioWriterError
    // (disk full when the reserved bytes could not be set aside).
    virtual std::unique_ptr<AudioFileWriter> create(const QString& path, const AudioEncoderSettings& settings) = 0;
};

}  // namespace ondral::platform
