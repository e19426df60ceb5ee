#pragma once

#include "audio/AudioRecording.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>

#include <optional>

namespace ondral {

// What the dictation pipeline and the overlay use of a recorder. Confined to
// the main thread; the changed signals fire only when a value changes.
//
// Calling order: startRecording(), then exactly one of stopRecording() or
// cancelRecording() per recording; reset() at any time.
class Recorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(float audioLevel READ audioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(double recordingDuration READ recordingDuration NOTIFY recordingDurationChanged)
public:
    using QObject::QObject;
    ~Recorder() override;

    // True while a recording runs.
    virtual bool isRecording() const = 0;
    // The input level, 0.0 to 1.0, published up to 20 times a second.
    virtual float audioLevel() const = 0;
    // Seconds of audio the running recording holds, as last published.
    virtual double recordingDuration() const = 0;
    // When the running recording started.
    virtual std::optional<QDateTime> recordingStartTime() const = 0;

    // Starts a recording; resolves once audio is being captured. Does nothing
    // while recording. Fails with AudioRecorderError or a system error
    // (AudioCaptureError, AudioWriterError, FileSystemError).
    virtual QFuture<void> startRecording() = 0;
    // Finishes the file and hands it over; fails with AudioRecorderError (the
    // recorder is idle again after every failure but notRecording).
    virtual QFuture<AudioRecording> stopRecording() = 0;
    // Abandons the recording and removes its file; never fails.
    virtual QFuture<void> cancelRecording() = 0;
    // Clears the start time; a running recording is cancelled, so the
    // microphone never stays open behind a reset.
    virtual void reset() = 0;

signals:
    void isRecordingChanged(bool isRecording);
    void audioLevelChanged(float level);
    void recordingDurationChanged(double seconds);
    void recordingStartTimeChanged();
    // The recording reached the maximum duration. Capture has ended and
    // nothing more is added; the owner finishes it through stopRecording(),
    // which hands the recording over like any other stop.
    void maximumDurationReached();
    // The input or the sound server went away mid-recording, or a write
    // broke the file. Capture has ended, and the owner finishes what was
    // captured as after the limit (which fails when the file could not be).
    void captureLost();
    // The disk filled up mid-recording. Capture has ended, the file keeps
    // what it took, and the owner finishes it as after the limit; the user
    // has been told, unless it holds too little to be kept, which the stop's
    // failure tells.
    void diskFull();
};

}  // namespace ondral
