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

// How large an AAC/M4A file can grow, whatever the audio. The bit rate is
// only the encoder's aim: speech at 32 kbit/s measures up to 45, and one AAC
// frame (1024 samples) may hold up to 6144 bits per channel, 96 kbit/s a
// channel at 16 kHz. The index takes a size and a chunk offset per frame (4
// bytes each) and a few hundred bytes of its own.
namespace aac {
inline constexpr int kSamplesPerFrame = 1024;
inline constexpr qint64 kLargestFrameBytesPerChannel = 6144 / 8;
inline constexpr qint64 kIndexBytesPerFrame = 8;
inline constexpr qint64 kHeaderAndIndexBytes = 4096;  // the header and the index's own boxes
// The encoder's delay and the last, partial frame.
inline constexpr qint64 kExtraFrames = 3;

// The most bytes a file of `frames` audio frames (samples per channel) takes.
constexpr qint64 largestFileSize(qint64 frames, int channels)
{
    const qint64 aacFrames = (frames + kSamplesPerFrame - 1) / kSamplesPerFrame + kExtraFrames;
    return aacFrames * (kLargestFrameBytesPerChannel * channels + kIndexBytesPerFrame) + kHeaderAndIndexBytes;
}
}  // namespace aac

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
// the writer, readable by the user alone. It always holds on disk the room
// that finishing it takes: should the disk fill up, the writer takes no more
// audio, and what it took is still finished into a playable file. Not
// thread-safe: one thread at a time.
class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;

    // Encodes signed 16-bit interleaved PCM (whole frames). Returns false when
    // it took none of it: the writer no longer accepts audio (failed,
    // finished or cancelled; a failure is thrown by finish()), or the disk is
    // full (isFull()).
    virtual bool append(const QByteArray& pcm) = 0;
    // The disk had no room for more audio: the writer takes none, and
    // finish() completes the file with the audio it took.
    virtual bool isFull() const = 0;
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
