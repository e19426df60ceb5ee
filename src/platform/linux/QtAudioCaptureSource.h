#pragma once

#include "platform/AudioCaptureSource.h"

#include <QThread>

namespace ondral::platform {

class CaptureWorker;

// Capture through Qt Multimedia's QAudioSource on a thread of its own, asking
// for signed 16-bit PCM (the sound server converts rate and channels).
// Buffers reach the handler on that thread. When the sound server goes away
// mid-capture, buffers simply stop; the reason is logged.
class QtAudioCaptureSource final : public AudioCaptureSource {
public:
    QtAudioCaptureSource();
    ~QtAudioCaptureSource() override;

    QFuture<void> start(const QString& deviceId, const PcmFormat& format, BufferHandler handler) override;
    QFuture<void> stop() override;

private:
    QThread thread_;
    CaptureWorker* worker_;
};

}  // namespace ondral::platform
