/*
 * Records one mono input to a file: a start asks for microphone access, checks disk room, picks a
 * device, opens a file writer and starts the capture source, whose buffers flow through a shared
 * Session into the writer. Start, stop and cancel all run on the main thread as futures; starting_
 * and ending_ mark an operation in progress so overlapping calls wait for it or are refused. While
 * recording, a repeating timer publishes the level and duration and reacts to failed writes, a
 * full disk, the maximum duration and lost capture. The destructor finishes or discards whatever
 * is still open.
 */
#include "audio/AudioRecorder.h"

#include "audio/AudioDeviceManager.h"
#include "audio/AudioLevelMeter.h"
#include "audio/AudioRecorderError.h"
#include "audio/FileSystemError.h"
#include "audio/RecordingFiles.h"
#include "core/AppSettings.h"
#include "core/FutureWatch.h"
#include "core/Logging.h"
#include "core/NumberText.h"
#include "core/Uuid.h"
#include "platform/AudioDeviceProvider.h"
#include "platform/Clock.h"
#include "platform/MicrophoneAccess.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/PulseAudioCaptureSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <mutex>

namespace ondral {

namespace {

// Stands in for a step cancelled without an error of its own.
std::exception_ptr recordingFailed()
{
    return std::make_exception_ptr(AudioRecorderError(AudioRecorderError::Code::RecordingFailed));
}

template <typename T>
void fail(QPromise<T>& promise, std::exception_ptr error)
{
    // Finishing right away lets continuations waiting on this future run without waiting for the
    // last owner of the promise to go.
    promise.setException(error);
    promise.finish();
}

}  // namespace

// One recording's file and its path from the capture thread to the encoder.
// The capture thread meters each buffer and appends it; the main thread
// closes, finishes or discards. The lock keeps the two apart, and each file
// is finished or discarded once, whoever asks first.
class AudioRecorder::Session {
public:
    // Mono 16-bit audio at `sampleRate`.
    Session(QString path, std::unique_ptr<platform::AudioFileWriter> writer, double sampleRate)
        : path(std::move(path)), writer_(std::move(writer)), sampleRate_(sampleRate)
    {
    }

    // The file this session writes; discard() removes it.
    const QString path;
    // Written by the capture thread and read by the level timer; only the latest value matters, so
    // relaxed ordering is enough.
    std::atomic<float> level{0.0f};

    // On the capture thread, once per buffer.
    void deliver(const QByteArray& pcm)
    {
        // Metering happens before the lock and in every state, so the meter never waits on the
        // writer.
        if (const std::optional<float> measured = ondral::audioLevel(pcm))
            level.store(*measured, std::memory_order_relaxed);
        std::lock_guard lock(mutex_);
        // Buffers arriving after close, finish or discard are dropped.
        if (state_ != State::Open)
            return;
        // Mono 16-bit means two bytes per frame: a 3200-byte buffer adds 1600 frames, 0.1 s at
        // 16000 Hz. A refused append is told apart as a full disk or another failure.
        if (writer_->append(pcm))
            frames_.fetch_add(pcm.size() / 2, std::memory_order_relaxed);
        else if (writer_->isFull())
            full_.store(true, std::memory_order_relaxed);
        else
            writeFailed_.store(true, std::memory_order_relaxed);
    }

    // The file took no more audio (its finish() tells why).
    bool writeFailed() const { return writeFailed_.load(std::memory_order_relaxed); }
    // The disk had no room for more audio; the file keeps what it took.
    bool isFull() const { return full_.load(std::memory_order_relaxed); }

    // The audio the file holds.
    qint64 frames() const { return frames_.load(std::memory_order_relaxed); }
    // For example, 48000 frames at 16000 Hz give 3.0 seconds.
    double seconds() const { return static_cast<double>(frames()) / sampleRate_; }

    // Nothing more reaches the file.
    void close()
    {
        std::lock_guard lock(mutex_);
        // Only an open file closes, so a finished or discarded state is never turned back.
        if (state_ == State::Open)
            state_ = State::Closed;
    }

    // Completes the file; nothing to do when it was finished or discarded
    // already. Throws AudioWriterError.
    void finish()
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Finished || state_ == State::Discarded)
            return;
        // The state is set before the writer finishes, so a throwing finish is not retried by a
        // later call.
        state_ = State::Finished;
        writer_->finish();
    }

    // Abandons the file, finished or not, and removes it.
    void discard()
    {
        std::lock_guard lock(mutex_);
        // The writer is cancelled once; the removal below is tried on every call.
        if (state_ != State::Discarded) {
            state_ = State::Discarded;
            writer_->cancel();
        }
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            AppLogger::log(LogLevel::Warning, LogCategory::Recording,
                           [&] { return QStringLiteral("Could not remove ") + path; });
        }
    }

    bool isDiscarded() const
    {
        std::lock_guard lock(mutex_);
        return state_ == State::Discarded;
    }

private:
    // Open takes audio, Closed takes none, Finished is complete, and Discarded is removed;
    // discard() may follow any state.
    enum class State { Open, Closed, Finished, Discarded };
    mutable std::mutex mutex_;
    std::unique_ptr<platform::AudioFileWriter> writer_;
    const double sampleRate_;
    // These counters and flags are read by the timer without taking the lock.
    std::atomic<qint64> frames_{0};
    std::atomic<bool> writeFailed_{false};
    std::atomic<bool> full_{false};
    State state_ = State::Open;
};

// Builds its own PulseAudio source and ffmpeg writer factory; source_ and writerFactory_ refer to
// those owned objects, and the empty recordingsFolder_ makes folder() use the default.
AudioRecorder::AudioRecorder(AudioDeviceManager& deviceManager, double sampleRate, QObject* parent)
    : Recorder(parent),
      ownedSource_(std::make_unique<platform::PulseAudioCaptureSource>()),
      ownedWriterFactory_(std::make_unique<platform::FfmpegAudioFileWriterFactory>()),
      deviceManager_(deviceManager),
      sampleRate_(sampleRate),
      source_(*ownedSource_),
      writerFactory_(*ownedWriterFactory_),
      clock_(platform::Clock::system()),
      scheduler_(platform::Scheduler::main()),
      notifications_(platform::UserNotificationCenter::current()),
      freeSpace_(&platform::availableBytes)
{
    // Run before any recording of this process exists.
    removeLeftovers();
}

// Every collaborator is supplied by the caller; an empty recordingsFolder falls back to the
// default folder.
AudioRecorder::AudioRecorder(AudioDeviceManager& deviceManager, double sampleRate, Services services, QObject* parent)
    : Recorder(parent),
      deviceManager_(deviceManager),
      sampleRate_(sampleRate),
      source_(services.captureSource),
      writerFactory_(services.writerFactory),
      clock_(services.clock),
      scheduler_(services.scheduler),
      notifications_(services.notifications),
      recordingsFolder_(std::move(services.recordingsFolder)),
      freeSpace_(std::move(services.freeSpace))
{
    removeLeftovers();
}

AudioRecorder::~AudioRecorder()
{
    // Cancelled first so no tick reaches a half-destroyed recorder.
    if (levelTimer_)
        levelTimer_->cancel();
    // A start still waiting for its source leaves no file behind.
    if (startingSession_) {
        source_.stop();
        startingSession_->discard();
    }
    if (!session_)
        return;
    // Destroyed mid-recording (the application quits): what was captured
    // becomes a playable file, unless it was being cancelled or is not to be kept.
    session_->close();
    source_.stop();
    // A cancel already under way, or the setting not to keep audio, removes the file instead of
    // completing it.
    if (session_->isDiscarded() || deviceManager_.settings().ephemeralAudioForCloud()) {
        session_->discard();
        return;
    }
    try {
        session_->finish();
        AppLogger::log(LogLevel::Info, LogCategory::Recording,
                       [&] { return QStringLiteral("Recording finished at exit: ") + QFileInfo(session_->path).fileName(); });
    } catch (const platform::AudioWriterError& error) {
        // A file that could not be completed is removed rather than left unplayable.
        AppLogger::log(LogLevel::Error, LogCategory::Recording,
                       [&] { return QStringLiteral("Asset writer failed: ") + QString::fromUtf8(error.what()); });
        session_->discard();
    }
}

// Start

QFuture<void> AudioRecorder::startRecording()
{
    // Starting twice is not an error: an active recording counts as started.
    if (isRecording_)
        return QtFuture::makeReadyFuture();
    // Concurrent callers share the same start.
    if (starting_)
        return *starting_;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    starting_ = promise->future();
    whenEnded(beginRecording(), this, [this, promise](QFuture<void> begun) {
        // Cleared before the promise settles, so a cancelRecording() waiting on this start finds
        // no start in progress when it calls itself again.
        starting_.reset();
        try {
            // Any failure of the start reaches the caller's future through the catch below.
            valueOf(begun, recordingFailed());
            promise->finish();
        } catch (...) {
            fail(*promise, std::current_exception());
        }
    });
    return promise->future();
}

QFuture<void> AudioRecorder::beginRecording()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Access is asked for first; nothing is created when it is refused.
    whenEnded(deviceManager_.microphoneAccess().requestAccess(), this, [this, promise](QFuture<bool> access) {
        try {
            // A refused request becomes PermissionDenied.
            if (!valueOf(access, recordingFailed()))
                throw AudioRecorderError(AudioRecorderError::Code::PermissionDenied);
            const QString path = makeRecordingPath();
            const QString folder = QFileInfo(path).path();
            // Checked before the writer exists, so a disk without room leaves no file.
            requireRoomForARecording(folder);
            const platform::CaptureDeviceInfo device = selectCaptureDevice();
            std::unique_ptr<platform::AudioFileWriter> writer;
            try {
                // One channel at the recorder's sample rate, with a reservation sized for a
                // recording of full length.
                writer = writerFactory_.create(path, {static_cast<int>(sampleRate_), 1, kBitRate, fullLengthBytes(sampleRate_)});
            } catch (const platform::AudioWriterError& error) {
                // A full disk becomes the recorder's own diskFull error naming the folder.
                if (error.isDiskFull())
                    throw AudioRecorderError::diskFull(folder);
                throw;
            }
            auto session = std::make_shared<Session>(path, std::move(writer), sampleRate_);
            // Held until the source answers, so the destructor can discard the file if the
            // recorder goes first.
            startingSession_ = session;
            AppLogger::log(LogLevel::Debug, LogCategory::Recording,
                           [&] { return QStringLiteral("Asset writer configured: ") + QFileInfo(path).fileName(); });
            // The data callback holds the session, not the recorder, so late buffers still have a
            // session to land in.
            QFuture<void> started = source_.start(
                device.uniqueId, {static_cast<int>(sampleRate_), 1},
                [session](const QByteArray& pcm) { session->deliver(pcm); },
                [self = QPointer(this), session](const platform::CaptureLoss& loss) {
                    if (self)
                        self->handleLostCapture(session, loss);
                });
            whenEnded(started, this, [this, promise, session, device](QFuture<void> running) {
                // From here the session is either the recording's or discarded.
                startingSession_.reset();
                try {
                    valueOf(running, recordingFailed());
                    recordingBegan(session, device.name);
                    promise->finish();
                } catch (const platform::AudioCaptureError& error) {
                    // Told as the recorder's own failure, so the user learns what to do about it.
                    session->discard();  // a failed start leaves no file
                    // captureFailure() decides between an unavailable input and a missing sound
                    // server.
                    fail(*promise, std::make_exception_ptr(captureFailure(error)));
                } catch (...) {
                    session->discard();
                    fail(*promise, std::current_exception());
                }
            });
        } catch (...) {
            // Failures before the source was asked to start: access, path, room, device or writer.
            fail(*promise, std::current_exception());
        }
    });
    return promise->future();
}

void AudioRecorder::removeLeftovers()
{
    // The names are listed on the calling thread and only those are handed to the background
    // removal, so files this run creates later are outside it.
    const QString recordings = folder();
    // Listed now: the recordings of this run come later.
    const QStringList names = recordingFileNames(recordings);
    if (!names.isEmpty())
        leftoversRemoved_ = QtConcurrent::run([recordings, names] { removeUnfinishedRecordings(recordings, names); });
}

QString AudioRecorder::folder() const
{
    return recordingsFolder_.isEmpty() ? defaultRecordingsFolder() : recordingsFolder_;
}

QString AudioRecorder::makeRecordingPath() const
{
    const QString recordings = folder();
    // Without a recordings folder no path can be made.
    if (recordings.isEmpty())
        throw AudioRecorderError(AudioRecorderError::Code::StorageUnavailable);
    makePrivateFolder(recordings);
    // The name combines the local start time with a new UUID, so two starts in the same second
    // still get different files.
    return recordings + QLatin1Char('/') + recordingFileName(clock_.now().toLocalTime(), newUuidString());
}

void AudioRecorder::requireRoomForARecording(const QString& folder) const
{
    // Where the free space cannot be told, the file's reservation still tells a full disk.
    const std::optional<qint64> available = freeSpace_(folder);
    // With 10000000 bytes free and a full length of 20000000, the start fails; an unknown free
    // space skips the check.
    if (available && *available < fullLengthBytes(sampleRate_))
        throw AudioRecorderError::insufficientStorage(folder, *available, fullLengthBytes(sampleRate_));
}

platform::CaptureDeviceInfo AudioRecorder::selectCaptureDevice()
{
    const AudioDevice& selected = deviceManager_.selectedDevice();
    const platform::AudioDeviceProvider& provider = deviceManager_.deviceProvider();
    // A default selection skips the search and takes the default device directly.
    if (!selected.isDefault) {
        for (const platform::CaptureDeviceInfo& device : provider.captureDevices()) {
            if (device.uniqueId == selected.uid) {
                // Found again, so a later absence is told anew.
                missingDeviceTold_.reset();
                return device;
            }
        }
        AppLogger::log(LogLevel::Warning, LogCategory::Recording, [&] {
            return QStringLiteral("Selected device not found: %1, falling back to default").arg(selected.name);
        });
    }
    // Both a missing chosen device and a default selection end up here.
    const std::optional<platform::CaptureDeviceInfo> fallback = provider.defaultCaptureDevice();
    if (!fallback) {
        // Without a server no device choice helps: the user is told to start one.
        if (!provider.soundServerAnswers())
            throw AudioRecorderError(AudioRecorderError::Code::SoundServerUnavailable);
        throw AudioRecorderError(AudioRecorderError::Code::DeviceUnavailable);
    }
    // Told once for as long as the chosen input stays away.
    if (!selected.isDefault && missingDeviceTold_ != selected.uid) {
        missingDeviceTold_ = selected.uid;
        notifications_.add({newUuidString(), QStringLiteral("The chosen microphone is not connected"),
                            QStringLiteral("Ondral records from the default input “%1” instead of “%2”. Connect it "
                                           "again or choose another microphone in the Audio settings.")
                                .arg(fallback->name, selected.name)});
    }
    return *fallback;
}

AudioRecorderError AudioRecorder::captureFailure(const platform::AudioCaptureError& error) const
{
    // The server may have gone between choosing the input and opening it.
    if (deviceManager_.deviceProvider().soundServerAnswers())
        return AudioRecorderError::captureUnavailable(QString::fromUtf8(error.what()));
    AppLogger::log(LogLevel::Warning, LogCategory::Recording,
                   [&] { return QStringLiteral("The input could not be opened: ") + QString::fromUtf8(error.what()); });
    return AudioRecorderError(AudioRecorderError::Code::SoundServerUnavailable);
}

void AudioRecorder::recordingBegan(const std::shared_ptr<Session>& session, const QString& deviceName)
{
    AppLogger::log(LogLevel::Debug, LogCategory::Recording,
                   [&] { return QStringLiteral("Capture session configured with device: ") + deviceName; });
    // Each recording starts with fresh tick counters and no ended capture.
    session_ = session;
    captureEnded_ = false;
    framesAtLastTick_ = 0;
    quietTicks_ = 0;
    setIsRecording(true);
    // The start time is the clock's time when the source is running, not when the start was asked
    // for.
    setRecordingStartTime(clock_.now());
    startLevelTimer();
    AppLogger::log(LogLevel::Info, LogCategory::Recording,
                   [&] { return QStringLiteral("Recording started: ") + QFileInfo(session->path).fileName(); });
}

// Stop

QFuture<AudioRecording> AudioRecorder::stopRecording()
{
    // A second stop while one is ending is refused the same way as a stop with nothing recorded.
    if (!isRecording_ || ending_)
        return QtFuture::makeExceptionalFuture<AudioRecording>(
            std::make_exception_ptr(AudioRecorderError(AudioRecorderError::Code::NotRecording)));
    // After a reset nothing is measured: the stop ends the recording as too short.
    const double duration = recordingStartTime_ ? session_->seconds() : 0.0;
    auto promise = std::make_shared<QPromise<AudioRecording>>();
    promise->start();
    // Marks the stop as under way, so cancel waits for it and another stop is refused.
    ending_ = QFuture<void>(promise->future());

    // A file that took no more audio fails the stop for that, however little it holds.
    const bool measured = !session_->writeFailed();
    std::optional<AudioRecorderError> refused;
    // Written as a negated comparison so that a not-a-number duration also counts as too short.
    const bool tooShort = !(duration >= kMinimumDuration);  // not-a-number is too short as well
    // A short file on a full disk is reported as the full disk, since that is what the user must
    // fix.
    if (measured && tooShort)
        refused = session_->isFull() ? AudioRecorderError::diskFull(QFileInfo(session_->path).path())
                                     : AudioRecorderError::recordingTooShort(duration);
    else if (measured && !captureEnded_ && duration > kMaximumDuration)
        refused = AudioRecorderError::recordingTooLong(duration);
    if (refused) {
        // The file is discarded first, and the refusal is reported only once the source has
        // stopped.
        whenEnded(endRecording(), this, [promise, error = *refused](QFuture<void>) {
            fail(*promise, std::make_exception_ptr(error));
        });
        return promise->future();
    }

    // Copied because returnToIdle() clears session_ before the finish completes.
    const std::shared_ptr<Session> session = session_;
    // The source stops before the file is finished, so no buffer reaches a completed file.
    whenEnded(source_.stop(), this, [this, promise, session](QFuture<void>) {
        stopLevelTimer();
        // Only the encoder's last frame and the file's index are left to write.
        QFuture<std::optional<platform::AudioWriterError>> finishing =
            QtConcurrent::run([session]() -> std::optional<platform::AudioWriterError> {
                try {
                    session->finish();
                    return std::nullopt;
                } catch (const platform::AudioWriterError& error) {
                    // Returned rather than thrown, so the error keeps its type across the thread
                    // boundary.
                    return error;
                }
            });
        whenEnded(finishing, this,
                  [this, promise, session](QFuture<std::optional<platform::AudioWriterError>> finished) {
                      // Cleared before the result is set, so a continuation on this stop can start
                      // a new recording.
                      ending_.reset();
                      try {
                          // All the audio the file holds, the last buffers included.
                          promise->addResult(finishStop(session, session->seconds(), finished.result()));
                          promise->finish();
                      } catch (...) {
                          fail(*promise, std::current_exception());
                      }
                  });
    });
    return promise->future();
}

AudioRecording AudioRecorder::finishStop(const std::shared_ptr<Session>& session, double duration,
                                         const std::optional<platform::AudioWriterError>& writerError)
{
    const QString path = session->path;
    // Any writer error ends in a thrown error and an idle recorder with no file.
    if (writerError) {
        AppLogger::log(LogLevel::Error, LogCategory::Recording,
                       [&] { return QStringLiteral("Asset writer failed: ") + QString::fromUtf8(writerError->what()); });
        // A file that could not be completed cannot be played: it goes, and frees its room.
        session->discard();
        returnToIdle(true);
        // A full disk is reported as such; any other writer error becomes savingFailed with the
        // writer's text.
        if (writerError->isDiskFull())
            throw AudioRecorderError::diskFull(QFileInfo(path).path());
        throw AudioRecorderError::savingFailed(QString::fromUtf8(writerError->what()));
    }
    AppLogger::log(LogLevel::Debug, LogCategory::Recording, QStringLiteral("Asset writer finalized successfully"));
    // The last duration stays shown after a successful stop.
    returnToIdle(false);

    const QFileInfo file(path);
    if (!file.exists())
        throw FileSystemError(QStringLiteral("The recording %1 cannot be read").arg(path), path);
    const qint64 size = file.size();
    // An oversized file is refused but stays on disk.
    if (size > kMaximumFileSize)
        throw AudioRecorderError::fileTooLarge(size, kMaximumFileSize);
    // Each recording gets a new UUID and the time of the stop.
    AudioRecording recording(QUrl::fromLocalFile(path), Duration(duration), sampleRate_, 1, kBitRate,
                             QUuid::createUuid(), clock_.now());
    AppLogger::log(LogLevel::Info, LogCategory::Recording, [&] {
        return QStringLiteral("Recording stopped: duration=%1s, size=%2bytes").arg(shortestDecimalText(duration)).arg(size);
    });
    return recording;
}

// Cancel and reset

QFuture<void> AudioRecorder::cancelRecording()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // A start in progress is allowed to finish, then cancelled by a fresh call.
    if (starting_) {
        // Cancel what the start brings up, once it is up.
        whenEnded(*starting_, this, [this, promise](QFuture<void>) {
            whenEnded(cancelRecording(), this, [promise](QFuture<void>) { promise->finish(); });
        });
    } else if (ending_) {
        // A stop or cancel is under way and owns the file.
        whenEnded(*ending_, this, [promise](QFuture<void>) { promise->finish(); });
    } else if (!isRecording_) {
        // Nothing to cancel resolves at once.
        promise->finish();
    } else {
        // Marks the cancel as under way, so stops are refused and other cancels wait on it.
        ending_ = promise->future();
        whenEnded(endRecording(), this, [promise](QFuture<void>) { promise->finish(); });
    }
    return promise->future();
}

QFuture<void> AudioRecorder::endRecording()
{
    // The file goes at once; buffers still on their way find it closed.
    if (session_)
        session_->discard();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    whenEnded(source_.stop(), this, [this, promise](QFuture<void>) {
        stopLevelTimer();
        // Cleared only after the source has stopped, so a new start cannot overlap the old
        // capture.
        ending_.reset();
        returnToIdle(true);
        AppLogger::log(LogLevel::Info, LogCategory::Recording, QStringLiteral("Recording canceled"));
        promise->finish();
    });
    return promise->future();
}

void AudioRecorder::reset()
{
    // Cleared first, so a stop that comes before the cancel measures 0 seconds and fails as too
    // short.
    setRecordingStartTime(std::nullopt);
    if (isRecording_ || starting_)
        cancelRecording();
}

void AudioRecorder::returnToIdle(bool clearDuration)
{
    // clearDuration is false only after a successful stop, which keeps the shown duration.
    setIsRecording(false);
    setRecordingStartTime(std::nullopt);
    if (clearDuration)
        setRecordingDuration(0.0);
    // Dropping the session here is what lets handleLostCapture() ignore losses from it afterwards.
    session_.reset();
    captureEnded_ = false;
}

// Level timer

void AudioRecorder::startLevelTimer()
{
    QPointer<AudioRecorder> self(this);
    // QPointer lets a tick after destruction do nothing.
    levelTimer_ = scheduler_.every(kLevelInterval, [self] {
        if (self)
            self->levelTimerFired();
    });
}

void AudioRecorder::stopLevelTimer()
{
    if (levelTimer_)
        levelTimer_->cancel();
    levelTimer_.reset();
    // The meter reads 0 whenever no level timer runs.
    setAudioLevel(0.0f);
}

void AudioRecorder::levelTimerFired()
{
    if (!session_)
        return;
    // A stop under way finishes the file and tells what failed.
    if (session_->writeFailed() && !ending_)
        return handleFailedWrite();
    if (session_->isFull() && !ending_)
        return handleFullDisk();
    // No new audio for a while: the input has gone quiet, whatever its last buffer said.
    const qint64 frames = session_->frames();
    // The quiet count grows only while the frame count stays the same, so an input that stops
    // delivering buffers shows 0 once the count reaches kSilentAfter divided by kLevelInterval.
    quietTicks_ = frames == framesAtLastTick_ ? quietTicks_ + 1 : 0;
    framesAtLastTick_ = frames;
    const bool silent = quietTicks_ >= kSilentAfter / kLevelInterval;
    setAudioLevel(silent ? 0.0f : session_->level.load(std::memory_order_relaxed));
    // After reset() the duration is no longer updated and the limit no longer checked.
    if (!recordingStartTime_)
        return;
    const double seconds = session_->seconds();
    setRecordingDuration(seconds);
    // Checked on each tick, so the capture can run up to one interval past the limit.
    if (seconds >= kMaximumDuration)
        reachMaximumDuration(seconds);
}

void AudioRecorder::reachMaximumDuration(double seconds)
{
    // Capture ends but the file stays open for the stop to finish and keep.
    endCapture();
    AppLogger::log(LogLevel::Info, LogCategory::Recording, [&] {
        return QStringLiteral("Recording reached the maximum duration: %1s").arg(shortestDecimalText(seconds));
    });
    emit maximumDurationReached();
}

void AudioRecorder::handleLostCapture(const std::shared_ptr<Session>& session, const platform::CaptureLoss& loss)
{
    // A stop or cancel under way owns the recording already.
    if (session != session_ || ending_ || captureEnded_)
        return;
    endCapture();
    AppLogger::log(LogLevel::Warning, LogCategory::Recording,
                   [&] { return QStringLiteral("Audio capture lost: ") + loss.reason; });
    // A lost sound server and a lost device get separate codes.
    const AudioRecorderError error(loss.cause == platform::CaptureLoss::Cause::SoundServer
                                       ? AudioRecorderError::Code::SoundServerLost
                                       : AudioRecorderError::Code::DeviceDisconnected);
    // Failures are logged by the notification centre.
    notifications_.add({newUuidString(), error.errorDescription(),
                        error.failureReason() + QLatin1Char(' ') + error.recoverySuggestion()});
    emit captureLost();
}

void AudioRecorder::handleFailedWrite()
{
    // The user is not left speaking into a recording that keeps nothing.
    endCapture();
    AppLogger::log(LogLevel::Warning, LogCategory::Recording,
                   QStringLiteral("The recording's file takes no more audio; capture ended"));
    emit captureLost();
}

void AudioRecorder::handleFullDisk()
{
    endCapture();
    const double seconds = session_->seconds();
    AppLogger::log(LogLevel::Warning, LogCategory::Recording, [&] {
        return QStringLiteral("The disk is full: the recording ends at %1s").arg(shortestDecimalText(seconds));
    });
    // Less than the shortest recording is no recording: the stop's failure tells the full disk then.
    if (seconds >= kMinimumDuration) {
        notifications_.add({newUuidString(), QStringLiteral("Recording stopped: the disk is full"),
                            QStringLiteral("There is no room left in %1. What you said until then is being "
                                           "transcribed. Free up disk space there to record again.")
                                .arg(QFileInfo(session_->path).path())});
    }
    emit diskFull();
}

void AudioRecorder::endCapture()
{
    // The timer stops first, the flag lets a later stop keep a recording past the maximum
    // duration, and the file closes before the source stops, so late buffers are dropped.
    stopLevelTimer();
    captureEnded_ = true;
    session_->close();
    source_.stop();
}

// Observable state

void AudioRecorder::setIsRecording(bool value)
{
    // Each setter emits only when the value changes.
    if (value == isRecording_)
        return;
    isRecording_ = value;
    emit isRecordingChanged(value);
}

void AudioRecorder::setAudioLevel(float value)
{
    if (value == audioLevel_)
        return;
    audioLevel_ = value;
    emit audioLevelChanged(value);
}

void AudioRecorder::setRecordingDuration(double value)
{
    if (value == recordingDuration_)
        return;
    recordingDuration_ = value;
    emit recordingDurationChanged(value);
}

void AudioRecorder::setRecordingStartTime(std::optional<QDateTime> value)
{
    // Optionals compare equal when both are empty or hold equal times.
    if (value == recordingStartTime_)
        return;
    recordingStartTime_ = std::move(value);
    emit recordingStartTimeChanged();
}

}  // namespace ondral
