/*
 * Wraps FFmpeg's native AAC encoder and M4A muxer around one output file. The constructor sets up
 * the container, codec, owner-only file, header and disk room, and undoes all of it if any step
 * fails. The write methods copy input into one float frame and encode and mux it each time it
 * fills. finish() flushes the partial frame, drains the encoder and writes the trailer. When room
 * is kept, closing cuts the file back to its real end.
 */
#include "platform/linux/FfmpegAacEncoder.h"

#include "platform/linux/FileRoom.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace ondral::platform {

QString ffmpegErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void quietFfmpegLog()
{
    // Set once per process, however many encoders or exports start.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

void checkFfmpeg(int result, const char* what)
{
    if (result >= 0)
        return;
    // AVERROR negates errno values, so a full disk or quota is matched exactly and reported as
    // DiskFull.
    const bool diskFull = result == AVERROR(ENOSPC) || result == AVERROR(EDQUOT);
    throw AudioWriterError(QStringLiteral("%1 failed: %2").arg(QLatin1String(what), ffmpegErrorText(result)).toStdString(),
                           diskFull ? AudioWriterError::Cause::DiskFull : AudioWriterError::Cause::Other);
}

namespace {

// Room claimed beyond what finishing needs, each time the file claims more.
constexpr qint64 kRoomClaimedAhead = 4096;

}  // namespace

FfmpegAacEncoder::FfmpegAacEncoder(const QString& path, const Options& options)
    : channels_(options.channels), keepsRoomToFinish_(options.keepsRoomToFinish)
{
    quietFfmpegLog();
    bool created = false;
    try {
        const QByteArray file = QFile::encodeName(path);
        // "ipod" writes the M4A brand that audio players and upload endpoints expect of .m4a files.
        checkFfmpeg(avformat_alloc_output_context2(&format_, nullptr, "ipod", file.constData()),
                    "Creating the M4A container");
        const AVCodec* encoder = requireFfmpeg(avcodec_find_encoder_by_name("aac"), "Finding the AAC encoder");
        stream_ = requireFfmpeg(avformat_new_stream(format_, nullptr), "Adding the audio stream");
        codec_ = requireFfmpeg(avcodec_alloc_context3(encoder), "Allocating the AAC encoder");
        codec_->sample_rate = options.sampleRate;
        codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;  // the only input the native encoder takes
        av_channel_layout_default(&codec_->ch_layout, options.channels);
        codec_->bit_rate = options.bitRate;
        codec_->time_base = AVRational{1, options.sampleRate};
        // The muxer wants the codec's setup data in the stream header, not repeated in the
        // packets.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        checkFfmpeg(avcodec_open2(codec_, encoder, nullptr), "Opening the AAC encoder");
        checkFfmpeg(avcodec_parameters_from_context(stream_->codecpar, codec_), "Configuring the audio stream");
        stream_->time_base = codec_->time_base;
        // If the encoder reports no fixed frame size, 1024 samples per frame is used.
        frameSize_ = codec_->frame_size > 0 ? codec_->frame_size : 1024;

        for (const auto& [key, value] : options.metadata)
            av_dict_set(&format_->metadata, key.toUtf8().constData(), value.toUtf8().constData(), 0);

        // What is recorded is the user's voice: the file is the user's alone
        // from the start (FFmpeg would create it readable by everyone).
        if (!QFileInfo::exists(path)) {
            // Only a path that did not exist is created here, and only a file created here is
            // removed again on failure.
            QFile output(path);
            if (!output.open(QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner))
                throw AudioWriterError(QStringLiteral("Creating the audio file failed: %1").arg(output.errorString()).toStdString());
            created = true;
        }
        checkFfmpeg(avio_open(&format_->pb, file.constData(), AVIO_FLAG_WRITE), "Creating the audio file");
        AVDictionary* muxerOptions = nullptr;
        if (options.fastStart)
            av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
        const int written = avformat_write_header(format_, &muxerOptions);
        av_dict_free(&muxerOptions);
        checkFfmpeg(written, "Writing the M4A header");
        // With no reserved bytes and no kept room, no FileRoom exists, and makeRoomFor() and
        // closeFile() skip the disk bookkeeping.
        if (options.reservedBytes > 0 || keepsRoomToFinish_) {
            // The header is on disk before the room is taken beyond it.
            avio_flush(format_->pb);
            checkFfmpeg(format_->pb->error, "Writing the M4A header");
            room_ = std::make_unique<FileRoom>(path);
            if (options.reservedBytes > 0)
                room_->setAside(options.reservedBytes);
        }

        frame_ = requireFfmpeg(av_frame_alloc(), "Allocating an audio frame");
        frame_->nb_samples = frameSize_;
        frame_->format = codec_->sample_fmt;
        frame_->sample_rate = codec_->sample_rate;
        checkFfmpeg(av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout), "Configuring an audio frame");
        checkFfmpeg(av_frame_get_buffer(frame_, 0), "Allocating audio frame data");
        packet_ = requireFfmpeg(av_packet_alloc(), "Allocating an audio packet");
        // Zero frames claims the room needed to finish an empty file. A disk that is already too
        // full therefore fails here rather than partway through.
        if (!makeRoomFor(0))
            throw AudioWriterError("Claiming room for the audio file failed: No space left on device",
                                   AudioWriterError::Cause::DiskFull);
    } catch (...) {
        // The destructor never runs for a constructor that throws, so release() frees whatever was
        // allocated so far.
        release();
        if (created)
            QFile::remove(path);
        throw;
    }
}

FfmpegAacEncoder::~FfmpegAacEncoder()
{
    release();
}

bool FfmpegAacEncoder::makeRoomFor(int frames)
{
    if (!keepsRoomToFinish_)
        return true;
    // The file so far, the most the new audio and the frames held back can
    // take, and the index of the frames written already.
    const qint64 end = avio_tell(format_->pb) + aac::largestFileSize(filled_ + frames, channels_) +
                       packets_ * aac::kIndexBytesPerFrame;
    // Example: the file is at byte 20000 with 300 frames waiting, 700 new frames come in and 5
    // packets are written. The end claimed is 20000, plus the largest size of 1000 frames, plus
    // five index entries.
    return room_->claim(end, kRoomClaimedAhead);
}

void FfmpegAacEncoder::closeFile()
{
    // The position is read before avio_closep clears pb. The cut is made even when closing fails,
    // and only afterwards is the close error thrown.
    const qint64 end = avio_tell(format_->pb);
    const int closed = avio_closep(&format_->pb);
    if (room_) {
        room_->cutTo(end);
        room_.reset();
    }
    checkFfmpeg(closed, "Closing the audio file");
}

// This runs from both the destructor and the constructor's catch. Each pointer it frees is left
// null, so a later run frees nothing twice.
void FfmpegAacEncoder::release()
{
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    if (format_) {
        // An unfinished file keeps no room either.
        if (format_->pb) {
            // Close errors are swallowed here because this can run during an exception or in the
            // destructor.
            try {
                closeFile();
            } catch (const AudioWriterError&) {
            }
        }
        avformat_free_context(format_);
        format_ = nullptr;
    }
    room_.reset();
}

float* FfmpegAacEncoder::plane(int channel) const
{
    return reinterpret_cast<float*>(frame_->extended_data[channel]);
}

// Called for each pass but acts only before a frame's first sample. av_frame_make_writable gives
// frame_ a fresh buffer when the encoder still references the one just sent.
void FfmpegAacEncoder::prepareFrame()
{
    // The encoder may still hold the previous frame's buffer.
    if (filled_ == 0)
        checkFfmpeg(av_frame_make_writable(frame_), "Preparing an audio frame");
}

template <typename CopyChannel>
void FfmpegAacEncoder::writeFrames(int frames, CopyChannel copyChannel)
{
    int done = 0;
    while (done < frames) {
        prepareFrame();
        // Example: frames hold 1024 samples, 300 are waiting and 2000 arrive. The passes copy 724,
        // 1024 and 252, encode two frames and leave 252 in frame_.
        const int count = std::min(frames - done, frameSize_ - filled_);
        for (int c = 0; c < channels_; ++c)
            copyChannel(c, done, count, plane(c) + filled_);
        filled_ += count;
        done += count;
        if (filled_ == frameSize_)
            encodeFrame(frame_);
    }
}

void FfmpegAacEncoder::writeInterleavedInt16(const std::int16_t* samples, int frames)
{
    writeFrames(frames, [&](int channel, int from, int count, float* out) {
        // Input frame `from` starts at sample from*channels_, and each later sample of this
        // channel is channels_ entries further on.
        const std::int16_t* in = samples + static_cast<std::ptrdiff_t>(from) * channels_ + channel;
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<float>(in[static_cast<std::ptrdiff_t>(i) * channels_]) / 32768.0f;
    });
}

void FfmpegAacEncoder::writePlanarFloat(const float* const* planes, int frames)
{
    writeFrames(frames, [&](int channel, int from, int count, float* out) {
        std::copy_n(planes[channel] + from, count, out);
    });
}

void FfmpegAacEncoder::encodeFrame(AVFrame* frame)
{
    if (frame) {
        // A short last frame is sent with its real length. pts advance by samples because the
        // codec time base is 1/sampleRate.
        frame->nb_samples = filled_;
        frame->pts = nextPts_;
        nextPts_ += filled_;
        filled_ = 0;
    }
    checkFfmpeg(avcodec_send_frame(codec_, frame), "Encoding audio");
    writePackets();
    if (frame)
        frame->nb_samples = frameSize_;
}

void FfmpegAacEncoder::writePackets()
{
    for (;;) {
        const int received = avcodec_receive_packet(codec_, packet_);
        // EAGAIN means the encoder wants more input, and EOF means the drain is complete; either
        // one ends this round.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        checkFfmpeg(received, "Encoding audio");
        // Writing the header may change the stream's time base, so packet times are converted from
        // the codec's time base.
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        checkFfmpeg(av_interleaved_write_frame(format_, packet_), "Writing audio");
        // makeRoomFor() uses this count to allow index room for each packet written.
        ++packets_;
    }
}

void FfmpegAacEncoder::finish()
{
    // The flag is set before any step, so a finish that throws is not retried by a second call.
    if (finished_)
        return;
    finished_ = true;
    if (filled_ > 0)
        encodeFrame(frame_);  // the last frame may be short
    encodeFrame(nullptr);     // drain
    checkFfmpeg(av_write_trailer(format_), "Completing the M4A file");
    closeFile();
}

}  // namespace ondral::platform
