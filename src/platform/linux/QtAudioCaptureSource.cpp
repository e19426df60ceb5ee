#include "platform/linux/QtAudioCaptureSource.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace ondral::platform {

Q_LOGGING_CATEGORY(lcCapture, "app.ondral.platform.audio")

namespace {
// A sound server may take a moment to bring an input up; one that stays silent longer is broken.
constexpr std::chrono::seconds kFirstAudioTimeout{5};
// Qt polls the input once per buffer: 10 ms instead of its 50 ms, so the
// first audio is read about 10 ms after it arrives.
constexpr std::chrono::microseconds kBufferDuration{10'000};
}

// Lives on the capture thread; every member runs there.
class CaptureWorker final : public QObject {
public:
    using LossReport = std::function<void(const QString& reason)>;

    CaptureWorker()
    {
        inputCheck_.setInterval(QtAudioCaptureSource::kStallTimeout / 4);
        connect(&inputCheck_, &QTimer::timeout, this, &CaptureWorker::checkInput);
    }

    // Resolves `promise` once the first audio has reached the handler.
    void start(const QAudioDevice& device, const QAudioFormat& format, AudioCaptureSource::BufferHandler handler,
               LossReport lost, std::shared_ptr<QPromise<void>> promise)
    {
        stop();
        promise->start();
        auto source = std::make_unique<QAudioSource>(device, format, this);
        source->setBufferSize(format.bytesForDuration(kBufferDuration.count()));
        QIODevice* io = source->start();
        if (!io || source->error() != QAudio::NoError) {
            fail(*promise, QStringLiteral("The audio input “%1” could not be opened").arg(device.description()));
            return;
        }
        const QAudioFormat delivered = source->format();
        if (delivered.sampleFormat() != QAudioFormat::Int16 || delivered.sampleRate() != format.sampleRate()
            || delivered.channelCount() != format.channelCount()) {
            source->stop();
            fail(*promise, QStringLiteral("The audio input “%1” cannot deliver 16-bit PCM at %2 Hz")
                              .arg(device.description())
                              .arg(format.sampleRate()));
            return;
        }
        source_ = source.release();
        io_ = io;  // deleted by Qt when the sound server goes away: held weakly
        handler_ = std::move(handler);
        lost_ = std::move(lost);
        bytesPerFrame_ = format.bytesPerFrame();
        pending_.clear();
        deviceId_ = device.id();
        name_ = device.description();
        connect(io, &QIODevice::readyRead, this, &CaptureWorker::readAvailable);
        // Qt deletes the device while it closes the input: the loss is taken up once it is done.
        connect(
            io, &QObject::destroyed, this, [this] { lose(QStringLiteral("The sound server went away")); },
            Qt::QueuedConnection);
        connect(source_, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && source_ && source_->error() != QAudio::NoError) {
                const QString reason =
                    QStringLiteral("The sound server stopped the audio input (error %1)").arg(source_->error());
                failStart(reason);
                lose(reason);
            }
        });
        starting_ = std::move(promise);
        QTimer::singleShot(kFirstAudioTimeout, this, [this, pending = starting_] {
            if (pending == starting_)
                failStart(QStringLiteral("The audio input “%1” delivers no audio").arg(name_));
        });
        // Qt's PulseAudio input may return from start() only once audio has
        // arrived (PipeWire): it is read now, not a polling period later.
        readAvailable();
    }

    void stop()
    {
        failStart(QStringLiteral("The audio capture was stopped while starting"));
        inputCheck_.stop();
        if (source_) {
            readAvailable();
            if (io_)
                io_->disconnect(this);
            source_->disconnect(this);
            source_->stop();
            source_->deleteLater();  // stop() may run inside one of its signals
            source_ = nullptr;
        }
        io_.clear();
        handler_ = nullptr;
        lost_ = nullptr;
        pending_.clear();
    }

private:
    static void fail(QPromise<void>& promise, const QString& message)
    {
        promise.setException(std::make_exception_ptr(AudioCaptureError(message.toStdString())));
        promise.finish();
    }

    // Fails a start that is still waiting for audio, and stops the input.
    void failStart(const QString& message)
    {
        if (!starting_)
            return;
        const std::shared_ptr<QPromise<void>> promise = std::move(starting_);
        starting_.reset();
        stop();
        fail(*promise, message);
    }

    // Ends a running capture that ended by itself and reports why.
    void lose(const QString& reason)
    {
        if (!source_ || starting_)
            return;
        qCWarning(lcCapture).noquote() << "Audio capture lost:" << reason;
        const LossReport lost = std::move(lost_);
        stop();
        if (lost)
            lost(reason);
    }

    bool stalled() const { return sinceAudio_.elapsed() >= QtAudioCaptureSource::kStallTimeout.count(); }

    // The input must still be there and deliver. Qt 6.4 keeps the list of
    // inputs current but announces no change, and the sound server may move
    // the capture to another input when its own goes.
    void checkInput()
    {
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        if (std::none_of(inputs.begin(), inputs.end(), [this](const QAudioDevice& input) { return input.id() == deviceId_; }))
            return lose(QStringLiteral("The audio input “%1” was disconnected").arg(name_));
        if (!stalled())
            return;
        readAvailable();  // the thread may only have been kept from reading
        if (stalled())
            lose(QStringLiteral("The audio input “%1” delivers no more audio").arg(name_));
    }

    void readAvailable()
    {
        if (!io_ || !handler_)
            return;
        pending_ += io_->readAll();
        // Hand over whole frames only; a split frame waits for its rest.
        const qsizetype whole = pending_.size() - pending_.size() % bytesPerFrame_;
        if (whole == 0)
            return;
        // Moved out, not copied: only the tail of a split frame is copied back.
        QByteArray buffer = std::move(pending_);
        pending_ = buffer.sliced(whole);
        buffer.truncate(whole);
        handler_(buffer);
        sinceAudio_.start();
        if (starting_) {  // audio flows: the start is complete
            starting_->finish();
            starting_.reset();
            inputCheck_.start();
        }
    }

    QAudioSource* source_ = nullptr;
    QPointer<QIODevice> io_;
    AudioCaptureSource::BufferHandler handler_;
    LossReport lost_;
    int bytesPerFrame_ = 2;
    QByteArray pending_;
    std::shared_ptr<QPromise<void>> starting_;  // until the first audio arrives
    QByteArray deviceId_;
    QString name_;
    QElapsedTimer sinceAudio_;
    QTimer inputCheck_{this};
};

QtAudioCaptureSource::QtAudioCaptureSource() : worker_(new CaptureWorker)
{
    thread_.setObjectName(QStringLiteral("ondral-audio-capture"));
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

QtAudioCaptureSource::~QtAudioCaptureSource()
{
    QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->stop(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

QFuture<void> QtAudioCaptureSource::start(const QString& deviceId, const PcmFormat& format, BufferHandler handler,
                                          LossHandler lost)
{
    QAudioDevice device;
    for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
        if (QString::fromUtf8(input.id()) == deviceId)
            device = input;
    }
    if (device.isNull()) {
        return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(
            AudioCaptureError(QStringLiteral("The audio input “%1” is not connected").arg(deviceId).toStdString())));
    }
    QAudioFormat audioFormat;
    audioFormat.setSampleRate(format.sampleRate);
    audioFormat.setChannelCount(format.channels);
    audioFormat.setSampleFormat(QAudioFormat::Int16);

    // The worker reports on its thread; the report is handed to this one.
    const quint64 capture = ++capture_;
    lost_ = std::move(lost);
    CaptureWorker::LossReport report = [this, capture](const QString& reason) {
        QMetaObject::invokeMethod(
            &reports_,
            [this, capture, reason] {
                if (capture == capture_ && lost_)
                    std::exchange(lost_, nullptr)(reason);
            },
            Qt::QueuedConnection);
    };

    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    QMetaObject::invokeMethod(
        worker_,
        [worker = worker_, device, audioFormat, handler = std::move(handler), report = std::move(report),
         promise]() mutable {
            worker->start(device, audioFormat, std::move(handler), std::move(report), std::move(promise));
        },
        Qt::QueuedConnection);
    return future;
}

QFuture<void> QtAudioCaptureSource::stop()
{
    ++capture_;
    lost_ = nullptr;
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    QMetaObject::invokeMethod(
        worker_,
        [worker = worker_, promise] {
            promise->start();
            worker->stop();
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

}  // namespace ondral::platform
