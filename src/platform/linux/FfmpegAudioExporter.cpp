/*
 * Converts one audio file into a 16 kHz mono M4A through FFmpeg's demuxer, decoder and resampler
 * and the shared AAC encoder. An Export object owns each stage through a unique_ptr with FFmpeg's
 * own free function, so a throw at any step frees what was already built. run() reads packets
 * until the input ends and feeds each decoded frame through the resampler into the encoder. It
 * then flushes the resampler and the encoder, in that order. exportToM4a turns the outcome, and
 * any AudioWriterError, into a Result.
 */
#include "platform/linux/FfmpegAudioExporter.h"

#include "platform/AudioFileWriter.h"
#include "platform/linux/FfmpegAacEncoder.h"

#include <QFile>

#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace ondral::platform {

namespace {

constexpr int kSampleRate = 16000;
constexpr int kChannels = 1;
constexpr int kBitRate = 32000;

// Each deleter calls FFmpeg's free function, which takes the address of the pointer.
struct InputDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ResamplerDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Decoder, resampler and encoder of one export.
class Export {
public:
    Export(const QString& inputPath, const QString& outputPath, const AudioExporter::Metadata& metadata)
    {
        quietFfmpegLog();
        AVFormatContext* input = nullptr;
        checkFfmpeg(avformat_open_input(&input, QFile::encodeName(inputPath).constData(), nullptr, nullptr),
                    "Opening the audio file");
        input_.reset(input);
        checkFfmpeg(avformat_find_stream_info(input_.get(), nullptr), "Reading the audio file");
        const AVCodec* decoder = nullptr;
        // This also picks the decoder for that stream. If there is no audio stream or no decoder,
        // the result is negative and checkFfmpeg throws.
        streamIndex_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        checkFfmpeg(streamIndex_, "Finding audio in the file");
        decoder_.reset(requireFfmpeg(avcodec_alloc_context3(decoder), "Allocating the decoder"));
        checkFfmpeg(avcodec_parameters_to_context(decoder_.get(), input_->streams[streamIndex_]->codecpar),
                    "Configuring the decoder");
        checkFfmpeg(avcodec_open2(decoder_.get(), decoder, nullptr), "Opening the decoder");
        // Some files give only a channel count. The default layout for that count lets the
        // resampler be configured.
        if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&decoder_->ch_layout, decoder_->ch_layout.nb_channels);

        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* resampler = nullptr;
        // Whatever the input's format, rate and layout, the output is planar float mono at 16000
        // Hz, which is what the encoder takes.
        checkFfmpeg(swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLTP, kSampleRate, &decoder_->ch_layout,
                                        decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr),
                    "Configuring the resampler");
        resampler_.reset(resampler);
        checkFfmpeg(swr_init(resampler_.get()), "Starting the resampler");

        frame_.reset(requireFfmpeg(av_frame_alloc(), "Allocating decoder buffers"));
        packet_.reset(requireFfmpeg(av_packet_alloc(), "Allocating decoder buffers"));

        FfmpegAacEncoder::Options options;
        options.sampleRate = kSampleRate;
        options.channels = kChannels;
        options.bitRate = kBitRate;
        options.fastStart = true;
        // The M4A muxer writes its own name as the software unless "encoding_tool" names another.
        options.metadata = {{QStringLiteral("title"), metadata.title}, {QStringLiteral("encoding_tool"), metadata.software}};
        // Built last, so the output file is created only after the input has been opened and the
        // decoder and resampler are set up.
        encoder_ = std::make_unique<FfmpegAacEncoder>(outputPath, options);
    }

    // Returns false when cancelled.
    bool run(const AudioExporter::CancelCheck& isCancelled)
    {
        bool endOfInput = false;
        while (!endOfInput) {
            // Checked once per packet, so cancelling takes effect between packets. The output
            // written so far is then closed when the encoder is destroyed.
            if (isCancelled && isCancelled())
                return false;
            const int read = av_read_frame(input_.get(), packet_.get());
            if (read == AVERROR_EOF) {
                endOfInput = true;
                // A null packet starts the decoder's drain, and receiveFrames() below collects its
                // last frames.
                checkFfmpeg(avcodec_send_packet(decoder_.get(), nullptr), "Decoding audio");
            } else {
                checkFfmpeg(read, "Reading audio");
                const bool ours = packet_->stream_index == streamIndex_;
                const int sent = ours ? avcodec_send_packet(decoder_.get(), packet_.get()) : 0;
                // The packet is unreferenced before the result is checked, so a failed send does
                // not leave its data held.
                av_packet_unref(packet_.get());
                checkFfmpeg(sent, "Decoding audio");
                // Packets of other streams were never sent to the decoder, so there is nothing to
                // receive for them.
                if (!ours)
                    continue;
            }
            receiveFrames();
        }
        // The resampler's remaining samples must reach the encoder before finish() drains it and
        // writes the trailer.
        resample(nullptr, 0);  // what the resampler still holds
        encoder_->finish();
        return true;
    }

private:
    void receiveFrames()
    {
        for (;;) {
            const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            checkFfmpeg(received, "Decoding audio");
            resample(const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
            av_frame_unref(frame_.get());
        }
    }

    void resample(const std::uint8_t** in, int count)
    {
        for (;;) {
            // An upper bound on the output for `count` more input plus what the resampler holds.
            // Example: 1024 samples at 44100 Hz give about 372 at 16000 Hz.
            const int capacity = swr_get_out_samples(resampler_.get(), count);
            if (capacity <= 0)
                return;
            // The buffer only grows, so later frames of the same size reuse it.
            if (static_cast<int>(buffer_.size()) < capacity)
                buffer_.resize(static_cast<std::size_t>(capacity));
            std::uint8_t* out = reinterpret_cast<std::uint8_t*>(buffer_.data());
            const int produced = swr_convert(resampler_.get(), &out, capacity, in, count);
            checkFfmpeg(produced, "Resampling audio");
            const float* planes[] = {buffer_.data()};
            if (produced > 0)
                encoder_->writePlanarFloat(planes, produced);
            // Input is consumed by one call; a flush (no input) may need more than one.
            if (in || produced == 0)
                return;
        }
    }

    std::unique_ptr<AVFormatContext, InputDeleter> input_;
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder_;
    std::unique_ptr<SwrContext, ResamplerDeleter> resampler_;
    std::unique_ptr<AVFrame, FrameDeleter> frame_;
    std::unique_ptr<AVPacket, PacketDeleter> packet_;
    std::unique_ptr<FfmpegAacEncoder> encoder_;
    std::vector<float> buffer_;
    int streamIndex_ = -1;
};

}  // namespace

// Only AudioWriterError becomes a Failed result, with its message as the detail; other exceptions
// pass through to the caller.
AudioExporter::Result FfmpegAudioExporter::exportToM4a(const QString& inputPath, const QString& outputPath,
                                                       const Metadata& metadata, const CancelCheck& isCancelled)
{
    try {
        Export job(inputPath, outputPath, metadata);
        if (!job.run(isCancelled))
            return {Result::Status::Cancelled, std::nullopt};
        return {Result::Status::Completed, std::nullopt};
    } catch (const AudioWriterError& error) {
        return {Result::Status::Failed, QString::fromStdString(error.what())};
    }
}

}  // namespace ondral::platform
