#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <stdexcept>

namespace ondral::platform {

// What a capture delivers: signed 16-bit little-endian PCM, channels interleaved.
struct PcmFormat {
    int sampleRate = 16000;
    int channels = 1;

    int bytesPerFrame() const { return 2 * channels; }
    friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

// A capture could not be started: the input is gone, cannot be opened or
// refuses the format.
class AudioCaptureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Live audio from one input. start() and stop() are called on the main thread;
// buffers reach the handler on the source's own thread (or the caller's, for
// a fake), one at a time and in order, each holding whole frames.
class AudioCaptureSource {
public:
    using BufferHandler = std::function<void(const QByteArray& pcm)>;

    virtual ~AudioCaptureSource() = default;

    // Opens the input with the given unique identifier and starts delivering
    // `format` to `handler`. Resolves once audio flows; fails with
    // AudioCaptureError. Starting while running stops the running capture first.
    virtual QFuture<void> start(const QString& deviceId, const PcmFormat& format, BufferHandler handler) = 0;
    // Stops the capture. Resolves once the handler has been called for the
    // last time; never fails. Stopping an idle source resolves at once.
    virtual QFuture<void> stop() = 0;
};

}  // namespace ondral::platform
