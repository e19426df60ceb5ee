/*
 * Implements the recording AudioFileWriter on FfmpegAacEncoder, taking interleaved signed 16-bit
 * PCM. A state decides what each call may do. Appends go through only while Open; a disk without
 * room to finish makes it Full, and an encoder error makes it Failed and is kept for finish().
 * finish() or cancel() closes it. The factory checks FFmpeg and the settings before any file is
 * created.
 */
#include "platform/linux/FfmpegAudioFileWriter.h"

#include "platform/linux/FfmpegAacEncoder.h"

#include <QFile>

#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace ondral::platform {

namespace {

class FfmpegAudioFileWriter final : public AudioFileWriter {
public:
    // The encoder is ready before the first audio: appending only encodes.
    FfmpegAudioFileWriter(QString path, const FfmpegAacEncoder::Options& options)
        : path_(std::move(path)), channels_(options.channels), encoder_(std::in_place, path_, options)
    {
    }

    bool append(const QByteArray& pcm) override
    {
        if (state_ != State::Open)
            return false;
        try {
            // Two bytes per sample per channel, so 3200 bytes of stereo are 800 frames. Bytes
            // short of a whole frame are not written.
            const int frames = static_cast<int>(pcm.size() / (2 * channels_));
            // Room is claimed before the audio is encoded, so a full disk stops the recording
            // while the file can still be finished.
            if (!encoder_->makeRoomFor(frames)) {
                state_ = State::Full;
                return false;
            }
            encoder_->writeInterleavedInt16(reinterpret_cast<const std::int16_t*>(pcm.constData()), frames);
            framesWritten_ += frames;
            return true;
        } catch (const AudioWriterError& error) {
            state_ = State::Failed;
            error_ = error;
            return false;
        }
    }

    bool isFull() const override { return state_ == State::Full; }

    void finish() override
    {
        // A failed append is reported here with its original message and cause.
        if (state_ == State::Failed)
            throw *error_;
        if (state_ == State::Closed)
            throw AudioWriterError("The audio file was already closed");
        state_ = State::Closed;
        if (framesWritten_ == 0) {
            // A file without audio is no recording.
            encoder_.reset();
            QFile::remove(path_);
            throw AudioWriterError("No audio was recorded");
        }
        encoder_->finish();
    }

    void cancel() override
    {
        state_ = State::Closed;
        // Destroying the encoder closes the file without writing the trailer.
        encoder_.reset();
    }

private:
    enum class State { Open, Full, Failed, Closed };
    QString path_;
    int channels_;
    std::optional<FfmpegAacEncoder> encoder_;
    qint64 framesWritten_ = 0;
    State state_ = State::Open;
    std::optional<AudioWriterError> error_;  // what failed an append
};

}  // namespace

std::unique_ptr<AudioFileWriter> FfmpegAudioFileWriterFactory::create(const QString& path,
                                                                      const AudioEncoderSettings& settings)
{
    if (!avcodec_find_encoder_by_name("aac"))
        throw AudioWriterError("This system's FFmpeg has no AAC encoder");
    if (settings.sampleRate <= 0 || settings.channels <= 0 || settings.bitRate <= 0)
        throw AudioWriterError("Invalid encoder settings");
    FfmpegAacEncoder::Options options;
    options.sampleRate = settings.sampleRate;
    options.channels = settings.channels;
    options.bitRate = settings.bitRate;
    options.reservedBytes = settings.reservedBytes;
    // Every recording keeps room to finish, which the exporter does not ask for.
    options.keepsRoomToFinish = true;
    return std::make_unique<FfmpegAudioFileWriter>(path, options);
}

}  // namespace ondral::platform
