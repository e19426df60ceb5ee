#include "platform/linux/FfmpegAudioFileWriter.h"

#include "platform/linux/FfmpegAacEncoder.h"

#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace ondral::platform {

namespace {

class FfmpegAudioFileWriter final : public AudioFileWriter {
public:
    FfmpegAudioFileWriter(QString path, const AudioEncoderSettings& settings) : path_(std::move(path))
    {
        options_.sampleRate = settings.sampleRate;
        options_.channels = settings.channels;
        options_.bitRate = settings.bitRate;
    }

    bool append(const QByteArray& pcm) override
    {
        if (state_ != State::Open)
            return false;
        try {
            if (!encoder_)
                encoder_.emplace(path_, options_);  // the file comes into being with the first audio
            const int frames = static_cast<int>(pcm.size() / (2 * options_.channels));
            encoder_->writeInterleavedInt16(reinterpret_cast<const std::int16_t*>(pcm.constData()), frames);
            return true;
        } catch (const AudioWriterError& error) {
            state_ = State::Failed;
            error_ = QString::fromStdString(error.what());
            return false;
        }
    }

    void finish() override
    {
        if (state_ == State::Failed)
            throw AudioWriterError(error_.toStdString());
        if (state_ != State::Open)
            throw AudioWriterError("The audio file was already closed");
        state_ = State::Closed;
        if (!encoder_)
            throw AudioWriterError("No audio was recorded");
        encoder_->finish();
    }

    void cancel() override
    {
        state_ = State::Closed;
        encoder_.reset();
    }

private:
    enum class State { Open, Failed, Closed };
    QString path_;
    FfmpegAacEncoder::Options options_;
    std::optional<FfmpegAacEncoder> encoder_;
    State state_ = State::Open;
    QString error_;
};

}  // namespace

std::unique_ptr<AudioFileWriter> FfmpegAudioFileWriterFactory::create(const QString& path,
                                                                      const AudioEncoderSettings& settings)
{
    if (!avcodec_find_encoder_by_name("aac"))
        throw AudioWriterError("This system's FFmpeg has no AAC encoder");
    if (settings.sampleRate <= 0 || settings.channels <= 0 || settings.bitRate <= 0)
        throw AudioWriterError("Invalid encoder settings");
    return std::make_unique<FfmpegAudioFileWriter>(path, settings);
}

}  // namespace ondral::platform
