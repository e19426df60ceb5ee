#pragma once

#include "audio/AudioPreprocessor.h"
#include "audio/Recorder.h"
#include "platform/AudioCaptureSource.h"
#include "platform/AudioDeviceProvider.h"
#include "platform/AudioFileWriter.h"
#include "platform/FreeSpace.h"
#include "platform/Scheduler.h"
#include "platform/UserNotificationCenter.h"

#include <chrono>
#include <memory>

namespace ondral::platform {
class Clock;
}

namespace ondral {

class AudioDeviceManager;
class AudioRecorderError;

// Records the chosen input into one AAC/M4A file per dictation.
//
// Capture runs on the capture source's thread: each buffer is metered there
// and handed straight to the encoder, so audio is never collected in memory
// and stopping only flushes the encoder and closes the file. Level and
// duration are published on the main thread every 0.05 s; the duration is
// that of the audio the file holds, and the level falls to silence when no
// audio arrives. A recording that reaches the maximum duration stops
// capturing and emits maximumDurationReached(); one whose capture is lost
// (the input or the sound server went away) keeps what was captured, tells
// the user by a desktop notification what went away and how to bring it
// back, and emits captureLost(). In both cases its owner then finishes it
// with stopRecording(). Destroyed mid-recording, the recorder finishes the
// file, or removes it when it was being cancelled or audio is ephemeral; a
// file whose start had not ended yet goes.
//
// A recording starts only with room on disk for one of the maximum duration,
// which its file sets aside where the file system can. Where it cannot, or
// that room is taken away, and the disk fills up, the file takes no more
// audio but keeps the room to be finished: capture ends there, the user is
// told, and diskFull() asks the owner to finish what was captured as after
// the limit (a stop that fails with AudioRecorderError::diskFull when that is
// less than the shortest recording). A file that breaks instead ends capture
// as when it is lost (without a notification of its own), and the stop fails.
//
// Made, the recorder removes the recordings an earlier run left unfinished
// (a crash mid-recording), on a worker thread.
class AudioRecorder final : public Recorder {
    Q_OBJECT
public:
    static constexpr double kMinimumDuration = 1.0;    // seconds, inclusive
    static constexpr double kMaximumDuration = 300.0;  // seconds, inclusive
    static constexpr qint64 kMaximumFileSize = 52'428'800;  // bytes, inclusive
    static constexpr int kBitRate = 32000;
    // The most disk space a recording of the maximum duration takes,
    // whatever is said: the encoder's largest output for that long and a
    // second more, the audio that arrives until capture has ended.
    static constexpr qint64 fullLengthBytes(double sampleRate)
    {
        return platform::aac::largestFileSize(static_cast<qint64>(sampleRate * (kMaximumDuration + 1.0)), 1);
    }
    static constexpr std::chrono::milliseconds kLevelInterval{50};
    // The level shows silence once no audio has arrived for this long.
    static constexpr std::chrono::milliseconds kSilentAfter{100};

    // What the recorder records with; the services must outlive it.
    struct Services {
        platform::AudioCaptureSource& captureSource;
        platform::AudioFileWriterFactory& writerFactory;
        platform::Clock& clock;
        platform::Scheduler& scheduler;
        platform::UserNotificationCenter& notifications;
        QString recordingsFolder;  // empty: defaultRecordingsFolder()
        platform::FreeSpaceProbe freeSpace = &platform::availableBytes;
    };

    // The application's recorder, with the system's capture and encoder.
    AudioRecorder(AudioDeviceManager& deviceManager, double sampleRate, QObject* parent = nullptr);
    AudioRecorder(AudioDeviceManager& deviceManager, double sampleRate, Services services, QObject* parent = nullptr);
    ~AudioRecorder() override;

    bool isRecording() const override { return isRecording_; }
    float audioLevel() const override { return audioLevel_; }
    double recordingDuration() const override { return recordingDuration_; }
    std::optional<QDateTime> recordingStartTime() const override { return recordingStartTime_; }

    QFuture<void> startRecording() override;
    QFuture<AudioRecording> stopRecording() override;
    QFuture<void> cancelRecording() override;
    void reset() override;

    double sampleRate() const { return sampleRate_; }
    const PassthroughAudioPreprocessor& preprocessor() const { return preprocessor_; }

private:
    class Session;

    QFuture<void> beginRecording();
    // Removes, on a worker thread, the recordings an earlier run left unfinished.
    void removeLeftovers();
    QString folder() const;
    QString makeRecordingPath() const;
    // Throws AudioRecorderError::insufficientStorage unless `folder` has room for a recording of the maximum duration.
    void requireRoomForARecording(const QString& folder) const;
    // The chosen input, else the default one (telling the user so).
    platform::CaptureDeviceInfo selectCaptureDevice();
    // Why the chosen input could not be opened, as the user is told it.
    AudioRecorderError captureFailure(const platform::AudioCaptureError& error) const;
    void recordingBegan(const std::shared_ptr<Session>& session, const QString& deviceName);
    // Stops capture and the timer, abandons and removes the file, and returns to idle.
    QFuture<void> endRecording();
    // The rest of a stop once the file is closed; `writerError` tells why it could not be completed.
    AudioRecording finishStop(const std::shared_ptr<Session>& session, double duration,
                              const std::optional<platform::AudioWriterError>& writerError);
    void startLevelTimer();
    void stopLevelTimer();
    void levelTimerFired();
    void reachMaximumDuration(double seconds);
    void handleLostCapture(const std::shared_ptr<Session>& session, const platform::CaptureLoss& loss);
    // The file took no more audio: capture ends, and the stop tells why.
    void handleFailedWrite();
    // The disk is full: capture ends, and the file keeps what it took.
    void handleFullDisk();
    // Capture has ended by itself; what the file holds waits for stopRecording().
    void endCapture();
    // Back to not recording; a completed stop passes false to keep its duration on show.
    void returnToIdle(bool clearDuration);

    void setIsRecording(bool value);
    void setAudioLevel(float value);
    void setRecordingDuration(double value);
    void setRecordingStartTime(std::optional<QDateTime> value);

    std::unique_ptr<platform::AudioCaptureSource> ownedSource_;
    std::unique_ptr<platform::AudioFileWriterFactory> ownedWriterFactory_;

    AudioDeviceManager& deviceManager_;
    const double sampleRate_;
    platform::AudioCaptureSource& source_;
    platform::AudioFileWriterFactory& writerFactory_;
    platform::Clock& clock_;
    platform::Scheduler& scheduler_;
    platform::UserNotificationCenter& notifications_;
    const QString recordingsFolder_;
    const platform::FreeSpaceProbe freeSpace_;
    const PassthroughAudioPreprocessor preprocessor_;

    bool isRecording_ = false;
    float audioLevel_ = 0.0f;
    double recordingDuration_ = 0.0;
    std::optional<QDateTime> recordingStartTime_;

    std::shared_ptr<Session> session_;
    std::shared_ptr<Session> startingSession_;  // its capture is being started
    platform::ScheduledTaskHandle levelTimer_;
    bool captureEnded_ = false;  // by the limit or a loss
    qint64 framesAtLastTick_ = 0;
    int quietTicks_ = 0;  // level ticks in a row without new audio
    std::optional<QFuture<void>> starting_;
    std::optional<QFuture<void>> ending_;  // a stop or cancel under way
    std::optional<QString> missingDeviceTold_;  // the chosen input the user heard is not connected
    QFuture<void> leftoversRemoved_;
};

}  // namespace ondral
