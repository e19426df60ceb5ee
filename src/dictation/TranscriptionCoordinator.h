#pragma once

#include "audio/AudioRecording.h"
#include "dictation/TranscriptionPreset.h"
#include "dictation/TranscriptionState.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ondral::platform {
class Clock;
}

namespace ondral {

class AppSettings;
class HTTPClientProtocol;
class MediaController;
class PasteClient;
class PresetManager;
class Recorder;
class ServiceConfig;
class TextPostProcessor;
class TranscriptionEngine;

// The state machine of one dictation: start records, stop turns the recording
// into text (engine in the chosen language, post-processing, the selected
// built-in preset with grammar correction when it is on), publishes it as the
// last transcription and pastes it. Driven by direct calls from the
// application shell and the overlays; confined to the main thread.
//
// Every operation's future finishes on the main thread. The futures of the
// running tasks are their handles: cancel() and reset() cancel them, and a
// cancelled task writes no state, publishes nothing, pastes nothing and
// leaves media to whoever cancelled it. A start while a dictation is under
// way is refused and leaves that dictation alone, except while its recording
// is being closed: that start waits and runs once the close has ended. A
// start held (push-to-talk) waits longer: until the dictation before it has
// been transcribed.
//
// Destroyed mid-dictation (the application quits), it abandons the dictation
// as a cancel does: the recorder's capture is cancelled and paused media
// resumed, and a recording already handed over is deleted when ephemeral.
//
// "ephemeralAudioForCloud" deletes the recording however a dictation ends
// once the recorder has handed it over (completed, failed or cancelled).
class TranscriptionCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(ondral::TranscriptionState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString lastTranscription READ lastTranscription NOTIFY lastTranscriptionChanged)

public:
    // Why a recording ended without being stopped.
    enum class CutOff { LengthLimit, MicrophoneLost, DiskFull };
    // A press starts now or is refused; a hold (push-to-talk) means to record
    // for as long as it lasts, so it waits for the dictation under way.
    enum class StartKind { Press, Hold };

    // How the preset step reaches the backend: a new HTTP client for every
    // rewrite, the backend configuration and the clock that times it. A start
    // is refused while that configuration's key could not be sent.
    struct PresetServices {
        std::function<std::shared_ptr<HTTPClientProtocol>()> makeHTTPClient;
        const ServiceConfig& config;
        const platform::Clock& clock;

        // New default HTTP clients, the application's configuration, the system clock.
        static PresetServices standard();
    };

    // `postProcessor` may be null: no post-processing.
    TranscriptionCoordinator(std::shared_ptr<Recorder> recorder, std::shared_ptr<TranscriptionEngine> engine,
                             std::shared_ptr<TextPostProcessor> postProcessor, std::shared_ptr<PasteClient> pasteClient,
                             AppSettings& settings, MediaController& mediaController, PresetManager& presetManager,
                             QObject* parent = nullptr);
    TranscriptionCoordinator(std::shared_ptr<Recorder> recorder, std::shared_ptr<TranscriptionEngine> engine,
                             std::shared_ptr<TextPostProcessor> postProcessor, std::shared_ptr<PasteClient> pasteClient,
                             AppSettings& settings, MediaController& mediaController, PresetManager& presetManager,
                             PresetServices presetServices, QObject* parent = nullptr);
    ~TranscriptionCoordinator() override;

    const TranscriptionState& state() const { return state_; }
    // While the state is failed because the engine failed: the recording the
    // dictation left on disk, to send again.
    const std::optional<AudioRecording>& keptRecording() const { return keptRecording_; }
    const QString& lastTranscription() const { return lastTranscription_; }
    Recorder& recorder() const { return *recorder_; }
    // How the recording of the dictation under way (or of the last one) ended
    // by itself; none when it was stopped, or from the next start on.
    std::optional<CutOff> cutOff() const { return cutOff_; }
    // A start waits for the recording before it to be closed, or, held, for
    // the dictation before it to end.
    bool hasWaitingStart() const { return queuedStart_ != nullptr; }
    // A held start waits for the dictation before it to end.
    bool hasWaitingHold() const { return queuedStart_ && queuedStartHeld_; }

    // Refused while a dictation is under way: with
    // TranscriptionError::alreadyRecording while recording, with
    // TranscriptionError::stillTranscribing while it is transcribed. While
    // its recording is being closed (processing) the start waits: it records
    // once the close has ended, or is refused with stillTranscribing when
    // that recording went on to the engine (with stillFinishingRecording
    // when a cancel is closing it). A hold waits while the dictation is
    // closed or transcribed and records once it has ended, however it ended;
    // a stop before then withdraws it, and while the dictation is
    // transcribed it fails with TranscriptionError::releasedBeforeRecording.
    // Fails with
    // TranscriptionError::backendNotConfigured, the state too, while the
    // backend's key could not be sent. Otherwise starts recording.
    // Finishes once the recorder runs, or fails with the recorder's own error
    // (the state shows it mapped); ends cancelled when a stop or cancel
    // withdraws it before it ran.
    QFuture<void> startRecording(StartKind kind = StartKind::Press);
    // Sends a recording a failed dictation kept to the engine again and takes
    // its text the road of a stopped recording (post-processing, preset,
    // paste). Refused as startRecording is while a dictation is under way
    // (stillFinishingRecording while a recording is being closed); a
    // recording no longer on disk fails the dictation with
    // AudioRecordingError::fileNotFound.
    QFuture<void> retranscribe(const AudioRecording& recording);
    // Withdraws a start that waits, and finishes.
    // Otherwise refused with TranscriptionError::notRecording unless
    // recording, and while a cancel waits for the recorder (that cancel ends
    // the dictation). Otherwise finishes once the dictation has completed, or
    // fails: with the recorder's own error when the recording could not be
    // finished, with the mapped error when the engine failed.
    QFuture<void> stopRecording();
    // Abandons the dictation and the recorder's capture, resumes media and
    // returns to idle. Never fails.
    QFuture<void> cancel();
    // Back to idle with no last transcription. A dictation under way is
    // abandoned: capture stops and media paused for it is resumed.
    void reset();

    // What the failed state shows for a recorder or engine error: the
    // dictation's own error where there is one, else the error unchanged.
    static std::exception_ptr mapError(std::exception_ptr error);

signals:
    void stateChanged();
    void lastTranscriptionChanged();
    // The selected preset (Grammar when only the grammar was to be
    // corrected) could not rewrite the text, for `reason`; the dictation goes
    // on with the text it had.
    void presetNotApplied(ondral::TranscriptionPreset preset, const QString& reason);
    // The dictation's text reached the preset step with the custom preset
    // `name` selected, whose instructions nothing applies yet; once per dictation.
    void customPresetNotApplied(const QString& name);
    // The recorder ended the recording by itself, for `why`; what it captured
    // goes on to the engine as after a stop.
    void recordingCutOff(ondral::TranscriptionCoordinator::CutOff why);
    // A start began or ended waiting (hasWaitingStart(), hasWaitingHold()).
    void waitingStartChanged();

private:
    struct Task;

    void setState(TranscriptionState state);
    void setLastTranscription(const QString& text);
    void showFailure(const std::exception_ptr& mappedError, std::optional<AudioRecording> kept = std::nullopt);
    // The refusal of a new dictation while one is under way; none when idle, completed or failed.
    std::exception_ptr refusalWhileBusy(const QString& what) const;
    void cancelTasks();
    // The recorder ended the recording by itself: it is stopped as by the user.
    void cutOffRecording(CutOff why);
    // The close a queued start waited for has ended: the start records now,
    // or is refused while that recording is being transcribed, unless it is
    // held: then it waits on for the transcription's end.
    void runQueuedStart();
    // A queued start ends cancelled (a held one stopped fails), having recorded nothing.
    void withdrawQueuedStart(std::exception_ptr why = nullptr);
    std::shared_ptr<Task> takeQueuedStart();

    void runRecording(const std::shared_ptr<Task>& task);
    void startRecorder(const std::shared_ptr<Task>& task);
    void runTranscription(const std::shared_ptr<Task>& task);
    void stopRecorder(const std::shared_ptr<Task>& task);
    void transcribe(const std::shared_ptr<Task>& task, const AudioRecording& recording);
    void applyPostProcessing(const std::shared_ptr<Task>& task, const AudioRecording& recording,
                             const TranscriptionResult& result);
    void applyPreset(const std::shared_ptr<Task>& task, const AudioRecording& recording,
                     const TranscriptionResult& result, TranscriptionPreset preset, bool grammarCorrection);
    // The dictation failed after the recorder handed `recording` over, which
    // stays to be sent again unless audio is ephemeral.
    void failTranscription(const std::shared_ptr<Task>& task, const AudioRecording& recording,
                           const std::exception_ptr& error);
    void complete(const std::shared_ptr<Task>& task, const AudioRecording& recording,
                  const TranscriptionResult& received);
    // The end of a task cut short by a cancel.
    void abandon(const std::shared_ptr<Task>& task, const AudioRecording* recording = nullptr);
    // The dictation is done with `recording`: deleted when audio is ephemeral.
    void deleteIfEphemeral(const AudioRecording& recording);
    bool isCancelPending() const { return pendingCancel_ == generation_; }

    const std::shared_ptr<Recorder> recorder_;
    const std::shared_ptr<TranscriptionEngine> engine_;
    const std::shared_ptr<TextPostProcessor> postProcessor_;
    const std::shared_ptr<PasteClient> pasteClient_;
    AppSettings& settings_;
    MediaController& mediaController_;
    PresetManager& presetManager_;
    const PresetServices presetServices_;

    TranscriptionState state_;
    std::optional<AudioRecording> keptRecording_;
    QString lastTranscription_;
    std::optional<QFuture<void>> currentRecordingTask_;
    std::optional<QFuture<void>> currentTranscriptionTask_;
    // The recorder's last cancel; a new recording waits for it to finish.
    std::optional<QFuture<void>> recorderCancel_;
    // Counts accepted starts, cancels and resets: a cancel that finishes after
    // a newer one of them leaves state and media to that newer one.
    quint64 generation_ = 0;
    // The generation of the last cancel; pending while it is still the current one.
    std::optional<quint64> pendingCancel_;
    // The recorder's stop under way, and the recording it handed over until
    // the dictation is done with it.
    std::optional<QFuture<AudioRecording>> stopping_;
    std::optional<AudioRecording> handedOver_;
    // A start that came while a recording was being closed, or a hold that
    // came while a dictation was under way.
    std::shared_ptr<Task> queuedStart_;
    bool queuedStartHeld_ = false;
    std::optional<CutOff> cutOff_;
};

}  // namespace ondral
