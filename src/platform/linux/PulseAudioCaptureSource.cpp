#include "platform/linux/PulseAudioCaptureSource.h"

#include "platform/linux/PulseAudioConnection.h"

#include <QLoggingCategory>
#include <QPromise>

#include <pulse/context.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <atomic>
#include <utility>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcCapture, "app.ondral.platform.audio")

// A server may take a moment to bring an input up; one that stays silent longer is broken.
constexpr std::chrono::seconds kFirstAudioTimeout{5};
constexpr std::chrono::seconds kOpenTimeout{2};
// The server hands audio over every 10 ms, so the first arrives about 10 ms after the input opened.
constexpr pa_usec_t kFragmentDuration = 10'000;

using SteadyTime = std::chrono::steady_clock::time_point;

std::exception_ptr captureError(const QString& message)
{
    return std::make_exception_ptr(AudioCaptureError(message.toStdString()));
}

QString inputName(const QString& deviceId)
{
    return deviceId.isEmpty() ? QStringLiteral("default") : deviceId;
}

}  // namespace

// One capture: its own connection and record stream. The callbacks run on the
// connection's thread with its lock held; so do the members marked "locked".
class PulseAudioCaptureSource::Capture {
public:
    // What the capture's thread tells the main thread: the capture ended by
    // itself, why, and whether it had started.
    using EndReport = std::function<void(const CaptureLoss& loss, bool started)>;

    Capture(std::unique_ptr<PulseAudioConnection> connection, QString name, const PcmFormat& format,
            BufferHandler handler, std::shared_ptr<QPromise<void>> starting, EndReport report)
        : connection_(std::move(connection)), name_(std::move(name)), bytesPerFrame_(format.bytesPerFrame()),
          handler_(std::move(handler)), starting_(std::move(starting)), report_(std::move(report))
    {
        connection_->setLostHandler([this] { endLocked(CaptureLoss::soundServerGone()); });
    }

    ~Capture()
    {
        const PulseAudioConnection::Lock lock(*connection_);
        if (stream_) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        connection_->setLostHandler(nullptr);
    }

    // Connects the record stream to the input (the default one for an empty
    // id); the reason when it cannot.
    std::optional<QString> open(const QString& deviceId, const PcmFormat& format)
    {
        const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, static_cast<uint32_t>(format.sampleRate),
                                          static_cast<uint8_t>(format.channels)};
        const PulseAudioConnection::Lock lock(*connection_);
        stream_ = pa_stream_new(connection_->context(), "Dictation", &sampleFormat, nullptr);
        if (!stream_)
            return PulseAudioConnection::lastError(connection_->context());
        pa_stream_set_state_callback(stream_, &Capture::stateChanged, this);
        pa_stream_set_read_callback(stream_, &Capture::readable, this);
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<uint32_t>(-1);
        buffer.tlength = buffer.prebuf = buffer.minreq = static_cast<uint32_t>(-1);
        buffer.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kFragmentDuration, &sampleFormat));
        const QByteArray device = deviceId.toUtf8();
        // Never moved to another input: one that goes ends the capture.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_record(stream_, deviceId.isEmpty() ? nullptr : device.constData(), &buffer, flags) < 0)
            return PulseAudioConnection::lastError(connection_->context());
        const bool settled = connection_->waitLocked(
            [this] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; }, kOpenTimeout);
        if (!settled)
            return QStringLiteral("the sound server does not answer");
        if (pa_stream_get_state(stream_) != PA_STREAM_READY)
            return PulseAudioConnection::lastError(connection_->context());
        opened_ = true;
        return std::nullopt;
    }

    bool isStarting() const
    {
        const PulseAudioConnection::Lock lock(*connection_);
        return starting_ != nullptr;
    }

    SteadyTime lastAudio() const { return lastAudio_.load(); }

    // Fails the start if it still waits for audio.
    void failStart(const QString& message)
    {
        const PulseAudioConnection::Lock lock(*connection_);
        failStartLocked(message);
    }

private:
    void failStartLocked(const QString& message)
    {
        if (const std::shared_ptr<QPromise<void>> promise = std::exchange(starting_, nullptr)) {
            promise->setException(captureError(message));
            promise->finish();
        }
    }

    // Locked: the capture ended by itself; reported once.
    void endLocked(const CaptureLoss& loss)
    {
        if (ended_)
            return;
        ended_ = true;
        const bool started = starting_ == nullptr;
        failStartLocked(loss.reason);
        report_(loss, started);
    }

    static void stateChanged(pa_stream* stream, void* self)
    {
        auto* capture = static_cast<Capture*>(self);
        pa_threaded_mainloop_signal(capture->connection_->mainloop(), 0);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (!capture->opened_ || (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED))
            return;  // a stream that never opened is open()'s to report
        if (!capture->connection_->isReadyLocked())
            capture->endLocked(CaptureLoss::soundServerGone());
        else
            capture->endLocked(
                {CaptureLoss::Cause::Input, QStringLiteral("The audio input “%1” was disconnected").arg(capture->name_)});
    }

    static void readable(pa_stream* stream, size_t, void* self)
    {
        auto* capture = static_cast<Capture*>(self);
        const void* data = nullptr;
        size_t size = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &size) == 0 && size > 0) {
            if (data)  // else a hole in the audio: nothing to hand over
                capture->deliverLocked(static_cast<const char*>(data), static_cast<qsizetype>(size));
            pa_stream_drop(stream);
        }
    }

    void deliverLocked(const char* data, qsizetype size)
    {
        if (ended_)
            return;
        pending_.append(data, size);
        // Whole frames only; a split frame waits for its rest.
        const qsizetype whole = pending_.size() - pending_.size() % bytesPerFrame_;
        if (whole == 0)
            return;
        QByteArray buffer = std::move(pending_);
        pending_ = buffer.sliced(whole);
        buffer.truncate(whole);
        handler_(buffer);
        lastAudio_.store(std::chrono::steady_clock::now());
        if (const std::shared_ptr<QPromise<void>> promise = std::exchange(starting_, nullptr))
            promise->finish();  // audio flows: the start is complete
    }

    std::unique_ptr<PulseAudioConnection> connection_;
    pa_stream* stream_ = nullptr;
    const QString name_;
    const int bytesPerFrame_;
    const BufferHandler handler_;
    std::shared_ptr<QPromise<void>> starting_;  // locked; until the first audio arrives
    const EndReport report_;
    QByteArray pending_;  // locked
    bool opened_ = false;  // locked
    bool ended_ = false;   // locked
    std::atomic<SteadyTime> lastAudio_{};
};

PulseAudioCaptureSource::PulseAudioCaptureSource()
{
    stallCheck_.setInterval(kStallTimeout / 4);
    QObject::connect(&stallCheck_, &QTimer::timeout, &reports_, [this] { checkStalled(); });
    firstAudioTimeout_.setSingleShot(true);
    firstAudioTimeout_.setInterval(kFirstAudioTimeout);
    QObject::connect(&firstAudioTimeout_, &QTimer::timeout, &reports_, [this] {
        if (!capture_ || !capture_->isStarting())
            return;
        capture_->failStart(QStringLiteral("The audio input “%1” delivers no audio").arg(name_));
        end();
    });
}

PulseAudioCaptureSource::~PulseAudioCaptureSource()
{
    end();
}

QFuture<void> PulseAudioCaptureSource::start(const QString& deviceId, const PcmFormat& format, BufferHandler handler,
                                             LossHandler lost)
{
    end();
    const QString name = inputName(deviceId);
    QString reason;
    std::unique_ptr<PulseAudioConnection> connection = PulseAudioConnection::open(kOpenTimeout, reason);
    if (!connection) {
        return QtFuture::makeExceptionalFuture<void>(
            captureError(QStringLiteral("The audio input “%1” could not be opened: %2").arg(name, reason)));
    }

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Handed from the capture's thread to this one; the report of a capture
    // that was ended meanwhile is dropped.
    Capture::EndReport report = [this, generation = generation_](const CaptureLoss& loss, bool started) {
        QMetaObject::invokeMethod(
            &reports_,
            [this, generation, loss, started] {
                if (generation == generation_)
                    end(started ? std::optional<CaptureLoss>(loss) : std::nullopt);
            },
            Qt::QueuedConnection);
    };
    capture_ = std::make_unique<Capture>(std::move(connection), name, format, std::move(handler), promise,
                                         std::move(report));
    if (const std::optional<QString> failure = capture_->open(deviceId, format)) {
        capture_->failStart(QStringLiteral("The audio input “%1” could not be opened: %2").arg(name, *failure));
        end();
        return promise->future();
    }
    name_ = name;
    lost_ = std::move(lost);
    firstAudioTimeout_.start();
    stallCheck_.start();
    return promise->future();
}

QFuture<void> PulseAudioCaptureSource::stop()
{
    end();
    return QtFuture::makeReadyFuture();
}

void PulseAudioCaptureSource::end(const std::optional<CaptureLoss>& lost)
{
    ++generation_;
    stallCheck_.stop();
    firstAudioTimeout_.stop();
    if (std::unique_ptr<Capture> capture = std::move(capture_)) {
        capture->failStart(QStringLiteral("The audio capture was stopped while starting"));
        capture.reset();  // no buffer comes after this
    }
    const LossHandler handler = std::exchange(lost_, nullptr);
    if (!lost)
        return;
    qCWarning(lcCapture).noquote() << "Audio capture lost:" << lost->reason;
    if (handler)
        handler(*lost);
}

void PulseAudioCaptureSource::checkStalled()
{
    if (!capture_ || capture_->isStarting())
        return;
    if (std::chrono::steady_clock::now() - capture_->lastAudio() >= kStallTimeout)
        end(CaptureLoss{CaptureLoss::Cause::Input, QStringLiteral("The audio input “%1” delivers no more audio").arg(name_)});
}

}  // namespace ondral::platform
