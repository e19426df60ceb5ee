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

// Why a running capture ended by itself. The user is told what to do about
// it, which differs: the input comes back by plugging it in, the sound server
// only by starting it.
struct CaptureLoss {
    enum class Cause {
        Input,        // the input was disconnected or stopped delivering
        SoundServer,  // the sound server went away, and every input with it
    };
    Cause cause = Cause::Input;
    QString reason;  // for the log

    static CaptureLoss soundServerGone() { return {Cause::SoundServer, QStringLiteral("The sound server went away")}; }

    friend bool operator==(const CaptureLoss&, const CaptureLoss&) = default;
};

// Live audio from one input. start() and stop() are called on the main thread;
// buffers reach the handler on the source's own thread (or the caller's, for
// a fake), one at a time and in order, each holding whole frames.
//
// A running capture that ends by itself is lost: the sound server stopped it
// or went away, its input was disconnected, or no audio arrived for a while
// although it claims to run. The loss handler hears of it once, on the main
// thread, after the last buffer, with the reason; the source is idle then.
// A capture ended by stop() or by a new start() is never reported lost.
class AudioCaptureSource {
public:
    using BufferHandler = std::function<void(const QByteArray& pcm)>;
    using LossHandler = std::function<void(const CaptureLoss& loss)>;

    virtual ~AudioCaptureSource() = default;

    // Opens the input with the given unique identifier and starts delivering
    // `format` to `handler`. Resolves once audio flows; fails with
    // AudioCaptureError. Starting while running stops the running capture first.
    virtual QFuture<void> start(const QString& deviceId, const PcmFormat& format, BufferHandler handler,
                                LossHandler lost) = 0;
    // Stops the capture. Resolves once the handler has been called for the
    // last time; never fails. Stopping an idle source resolves at once.
    virtual QFuture<void> stop() = 0;
};

}  // namespace ondral::platform
