#pragma once

#include "platform/AudioCaptureSource.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

namespace ondral::platform {

// Capture straight from the sound server (PulseAudio, or PipeWire through its
// PulseAudio service) as signed 16-bit PCM; the server converts rate and
// channels. Each start opens a new connection and stream, so a server that
// restarted, or one that was started only after this process, is found.
// Buffers reach the handler on the connection's thread. A capture is lost
// when the server goes away, when its input goes (the stream is never moved
// to another one), or when no audio arrives for kStallTimeout; the reason is
// logged and reported.
class PulseAudioCaptureSource final : public AudioCaptureSource {
public:
    static constexpr std::chrono::milliseconds kStallTimeout{1000};

    // Made on the main thread, where losses are reported.
    PulseAudioCaptureSource();
    ~PulseAudioCaptureSource() override;

    // An empty `deviceId` records from the server's default input.
    QFuture<void> start(const QString& deviceId, const PcmFormat& format, BufferHandler handler,
                        LossHandler lost) override;
    QFuture<void> stop() override;

private:
    class Capture;

    // Ends the running capture; `lost` tells the loss handler why.
    void end(const std::optional<CaptureLoss>& lost = std::nullopt);
    void checkStalled();

    std::unique_ptr<Capture> capture_;
    quint64 generation_ = 0;  // of the running capture; changes when it ends
    QString name_;
    LossHandler lost_;
    QObject reports_;  // the context of what the capture's thread hands to the main thread
    QTimer stallCheck_;
    QTimer firstAudioTimeout_;
};

}  // namespace ondral::platform
