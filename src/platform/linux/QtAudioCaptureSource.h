#pragma once

#include "platform/AudioCaptureSource.h"

#include <QObject>
#include <QThread>

#include <chrono>

namespace ondral::platform {

class CaptureWorker;

// Capture through Qt Multimedia's QAudioSource on a thread of its own, asking
// for signed 16-bit PCM (the sound server converts rate and channels).
// Buffers reach the handler on that thread. A capture is lost when the sound
// server stops it with an error or goes away, when its input leaves the
// system's list (looked at 4 times per kStallTimeout), or when no audio
// arrives for kStallTimeout; the reason is logged and reported.
class QtAudioCaptureSource final : public AudioCaptureSource {
public:
    static constexpr std::chrono::milliseconds kStallTimeout{1000};

    // Made on the main thread, where losses are reported.
    QtAudioCaptureSource();
    ~QtAudioCaptureSource() override;

    QFuture<void> start(const QString& deviceId, const PcmFormat& format, BufferHandler handler,
                        LossHandler lost) override;
    QFuture<void> stop() override;

private:
    QThread thread_;
    CaptureWorker* worker_;
    // Main thread: the context of loss reports, the running capture's number
    // (a report of an older one is dropped) and its handler.
    QObject reports_;
    quint64 capture_ = 0;
    LossHandler lost_;
};

}  // namespace ondral::platform
