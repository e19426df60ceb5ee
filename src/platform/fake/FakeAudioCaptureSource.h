#pragma once

#include "platform/AudioCaptureSource.h"

#include <QPromise>
#include <QStringList>

#include <memory>
#include <optional>

namespace ondral::platform::fake {

// A capture the test feeds by hand: push() hands a buffer to the handler on
// the calling thread. start() succeeds at once unless a failure is scripted
// or `holdStart` keeps it pending until completeStart().
class FakeAudioCaptureSource final : public AudioCaptureSource {
public:
    QFuture<void> start(const QString& deviceId, const PcmFormat& format, BufferHandler handler,
                        LossHandler lost) override;
    QFuture<void> stop() override;

    // Delivers one buffer when running; returns whether it was delivered.
    bool push(const QByteArray& pcm);
    // Ends a running capture as a vanished input does, reporting the loss at
    // once; returns whether a capture ran.
    bool loseCapture(const CaptureLoss& loss = {CaptureLoss::Cause::Input,
                                                QStringLiteral("The audio input was disconnected")});
    // Delivers `seconds` of a sine at `amplitude` (0..1) in buffers of 20 ms.
    void pushTone(double seconds, double amplitude, double frequency = 440.0);
    void completeStart();

    bool isRunning() const { return static_cast<bool>(handler_); }

    std::optional<QString> startFailure;  // the next starts fail with this text
    bool holdStart = false;
    QStringList startedDevices;
    std::optional<PcmFormat> lastFormat;
    int stopCalls = 0;

private:
    BufferHandler handler_;
    BufferHandler heldHandler_;
    LossHandler lost_;
    std::shared_ptr<QPromise<void>> pendingStart_;
    double phase_ = 0.0;
};

}  // namespace ondral::platform::fake
