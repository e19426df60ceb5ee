/*
 * Scripted audio capture for tests. start() records the device and format and then installs the
 * buffer handler, unless a failure is scripted or holdStart parks the handler until
 * completeStart() finishes the pending future. push() and pushTone() feed buffers to the installed
 * handler. loseCapture() and stop() take it away.
 */
#include "platform/fake/FakeAudioCaptureSource.h"

#include <cmath>
#include <numbers>

namespace ondral::platform::fake {

QFuture<void> FakeAudioCaptureSource::start(const QString& deviceId, const PcmFormat& format, BufferHandler handler,
                                            LossHandler lost)
{
    // Recorded before the failure check, so failed starts also appear in startedDevices and
    // lastFormat.
    startedDevices << deviceId;
    lastFormat = format;
    // Cleared first, so a failing or held start leaves isRunning() false.
    handler_ = nullptr;
    lost_ = std::move(lost);
    if (startFailure)
        return QtFuture::makeExceptionalFuture<void>(
            std::make_exception_ptr(AudioCaptureError(startFailure->toStdString())));
    if (holdStart) {
        heldHandler_ = std::move(handler);
        pendingStart_ = std::make_shared<QPromise<void>>();
        pendingStart_->start();
        return pendingStart_->future();
    }
    handler_ = std::move(handler);
    return QtFuture::makeReadyFuture();
}

void FakeAudioCaptureSource::completeStart()
{
    // Does nothing unless a held start is pending.
    if (!pendingStart_)
        return;
    handler_ = std::move(heldHandler_);
    pendingStart_->finish();
    pendingStart_.reset();
}

QFuture<void> FakeAudioCaptureSource::stop()
{
    ++stopCalls;
    handler_ = nullptr;
    lost_ = nullptr;
    return QtFuture::makeReadyFuture();
}

bool FakeAudioCaptureSource::loseCapture(const CaptureLoss& loss)
{
    if (!handler_)
        return false;
    handler_ = nullptr;
    // lost_ is emptied before the call, so a handler installed by a start() inside the loss
    // callback is not overwritten.
    if (const LossHandler lost = std::exchange(lost_, nullptr))
        lost(loss);
    return true;
}

bool FakeAudioCaptureSource::push(const QByteArray& pcm)
{
    if (!handler_)
        return false;
    handler_(pcm);
    return true;
}

void FakeAudioCaptureSource::pushTone(double seconds, double amplitude, double frequency)
{
    const PcmFormat format = lastFormat.value_or(PcmFormat{});
    // Each buffer holds 20 ms of frames; at 48000 Hz that is 960 frames.
    const int perBuffer = format.sampleRate / 50;
    // For example, 0.05 s at 48000 Hz gives 2400 frames, pushed as buffers of 960, 960 and 480.
    auto remaining = static_cast<qint64>(std::llround(seconds * format.sampleRate));
    while (remaining > 0) {
        const auto count = static_cast<int>(std::min<qint64>(remaining, perBuffer));
        QByteArray pcm(static_cast<qsizetype>(count) * format.bytesPerFrame(), Qt::Uninitialized);
        auto* samples = reinterpret_cast<std::int16_t*>(pcm.data());
        for (int i = 0; i < count; ++i) {
            const auto value = static_cast<std::int16_t>(std::lround(amplitude * 32767.0 * std::sin(phase_)));
            // phase_ carries over between buffers and calls, so consecutive tones join without a
            // jump.
            phase_ += 2.0 * std::numbers::pi * frequency / format.sampleRate;
            for (int c = 0; c < format.channels; ++c)
                samples[i * format.channels + c] = value;
        }
        // Stops early once the capture is no longer running.
        if (!push(pcm))
            return;
        remaining -= count;
    }
}

}  // namespace ondral::platform::fake
