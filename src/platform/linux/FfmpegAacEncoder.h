#pragma once

#include "platform/AudioFileWriter.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace ondral::platform {

class FileRoom;

// AAC encoding into an M4A file with FFmpeg's native encoder. Input arrives in
// chunks of any length; whole encoder frames are encoded as soon as they fill,
// so finish() only encodes the last partial frame, drains and writes the index.
// Errors throw AudioWriterError.
class FfmpegAacEncoder {
public:
    struct Options {
        int sampleRate = 16000;
        int channels = 1;
        int bitRate = 32000;
        bool fastStart = false;              // move the index to the front (rewrites the file)
        QList<QPair<QString, QString>> metadata;  // container tags
        qint64 reservedBytes = 0;  // set aside on disk at creation (see AudioEncoderSettings)
        // Keeps the room that finishing the file takes on disk ahead of the
        // audio (makeRoomFor()), so that a disk filling up ends the file
        // rather than breaks it.
        bool keepsRoomToFinish = false;
    };

    // Creates the file at `path`, readable and writable by the user alone,
    // sets aside the reserved bytes, writes the container header and claims
    // the room to finish the file, when it keeps that.
    FfmpegAacEncoder(const QString& path, const Options& options);
    ~FfmpegAacEncoder();
    FfmpegAacEncoder(const FfmpegAacEncoder&) = delete;
    FfmpegAacEncoder& operator=(const FfmpegAacEncoder&) = delete;

    // Signed 16-bit samples, channels interleaved.
    void writeInterleavedInt16(const std::int16_t* samples, int frames);
    // Float samples in [-1, 1], one plane per channel.
    void writePlanarFloat(const float* const* planes, int frames);
    // Where the file keeps the room to finish it: claims on disk what
    // encoding `frames` more input frames and finishing can take at most;
    // false when the disk has no room for that.
    bool makeRoomFor(int frames);
    // Encodes what is left, drains the encoder and completes the file, giving
    // back the room it did not use.
    void finish();

private:
    float* plane(int channel) const;
    // Fills frame_ from `frames` input frames and encodes each frame that fills up;
    // copyChannel(channel, from, count, out) puts `count` samples of `channel`,
    // starting at input frame `from`, into `out` as floats.
    template <typename CopyChannel>
    void writeFrames(int frames, CopyChannel copyChannel);
    void prepareFrame();
    void encodeFrame(AVFrame* frame);
    void writePackets();
    // Closes the file, cut to what was written: the room it did not use goes back.
    void closeFile();
    void release();

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int channels_ = 1;
    int frameSize_ = 1024;
    int filled_ = 0;  // samples per channel waiting in frame_
    std::int64_t nextPts_ = 0;
    qint64 packets_ = 0;  // written into the file
    bool finished_ = false;
    std::unique_ptr<FileRoom> room_;  // when room is set aside or kept for the file
    bool keepsRoomToFinish_ = false;
};

// FFmpeg's text for an error code.
QString ffmpegErrorText(int code);
// Throws AudioWriterError "<what> failed: <FFmpeg's text>" when `result` is an
// FFmpeg error code; a full disk or quota is told apart.
void checkFfmpeg(int result, const char* what);
// Throws AudioWriterError "<what> failed" when an FFmpeg call returned no object.
template <typename T>
T* requireFfmpeg(T* object, const char* what)
{
    if (!object)
        throw AudioWriterError(QStringLiteral("%1 failed").arg(QLatin1String(what)).toStdString());
    return object;
}
// FFmpeg reports statistics and progress on stderr; only its errors matter here.
void quietFfmpegLog();

}  // namespace ondral::platform
