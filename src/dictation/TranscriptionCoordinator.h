#pragma once

#include "audio/AudioRecording.h"
#include "dictation/TranscriptionPipeline.h"
#include "dictation/TranscriptionState.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <optional>

namespace ondral {

class AppSettings;
template <typename T>
class DictationTask;
class MediaController;
class PasteClient;
class PresetManager;
class Recorder;
class ServiceConfig;
class TextPostProcessor;
class TranscriptionEngine;

namespace platform {
class Scheduler;
}

// The dictations from the microphone to the pasted text: start records, stop
// hands the recording to the transcription pipeline (engine, post-processing,
// preset) and frees the microphone for the next dictation at once, while the
// ones before it are still transcribed. Their texts are published as the last
// transcription and pasted in the order they were recorded, each once: one
// that comes back early waits for those before it, and a failure of one is
// told without stopping the others. The wait for a dictation before it lasts
// at most as long as that one's first request can (kLongestWaitForEarlierText
// from when it was sent): then the texts after it are pasted without it, and
// its own text is pasted whenever it comes. Media paused for a recording
// plays again once the last dictation has ended. Driven by direct calls from
// the application shell and the overlays; confined to the main thread.
//
// The observable state is what the overlay and the menu show: the recording
// under way (recording, then processing while its file is closed), else
// transcribing while any dictation is, else how the last one ended.
//
// Every operation's future finishes on the main thread. A cancelled
// dictation publishes nothing and pastes nothing. Destroyed mid-dictation
// (the application quits), it abandons every dictation as a cancel does, and
// a recording already handed over is deleted when audio is ephemeral.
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
    using PresetServices = TranscriptionPipeline::PresetServices;

    // How long a text that has come back waits for a dictation recorded
    // before it, from when that one was sent: the engine's request timeout,
    // as long as its first attempt can last.
    static const std::chrono::milliseconds kLongestWaitForEarlierText;

    // A dictation that failed: the error as the user sees it, the recording
    // it left on disk, and whether sending that recording again can succeed
    // (not once the service has refused it as too large).
    struct Failure {
        std::exception_ptr error;
        std::optional<AudioRecording> kept;
        bool retryCanSucceed = true;
    };

    // What a quit leaves untranscribed: how many dictations it drops, and the
    // recordings of theirs kept on disk.
    struct Unfinished {
        int dictations = 0;
        QList<AudioRecording> kept;
    };

    // `postProcessor` may be null: no post-processing.
    TranscriptionCoordinator(std::shared_ptr<Recorder> recorder, std::shared_ptr<TranscriptionEngine> engine,
                             std::shared_ptr<TextPostProcessor> postProcessor, std::shared_ptr<PasteClient> pasteClient,
                             AppSettings& settings, MediaController& mediaController, PresetManager& presetManager,
                             QObject* parent = nullptr);
    TranscriptionCoordinator(std::shared_ptr<Recorder> recorder, std::shared_ptr<TranscriptionEngine> engine,
                             std::shared_ptr<TextPostProcessor> postProcessor, std::shared_ptr<PasteClient> pasteClient,
                             AppSettings& settings, MediaController& mediaController, PresetManager& presetManager,
                             PresetServices presetServices, platform::Scheduler& scheduler,
                             QObject* parent = nullptr);
    ~TranscriptionCoordinator() override;

    const TranscriptionState& state() const { return state_; }
    // While the state is failed because the engine failed: the recording the
    // dictation left on disk, to send again; none where that cannot succeed.
    std::optional<AudioRecording> keptRecording() const;
    const QString& lastTranscription() const { return lastTranscription_; }
    Recorder& recorder() const { return *recorder_; }
    // How the recording under way (or the last one) ended by itself; none
    // when it was stopped, or from the next start on.
    std::optional<CutOff> cutOff() const { return cutOff_; }
    // A start waits for the recording before it to be closed.
    bool hasWaitingStart() const { return queuedStart_ != nullptr; }
    // Whether dictations whose recordings have ended are still on their way
    // to the paste: being closed, transcribed, rewritten, or waiting for
    // those before them.
    bool isTranscribing() const;

    // Starts recording, whatever the dictations before it are doing. Refused
    // with TranscriptionError::alreadyRecording while recording. While the
    // last recording is being closed the start waits and records once the
    // close has ended; a stop before then withdraws it. Fails with
    // TranscriptionError::backendNotConfigured while the backend's key could
    // not be sent. Finishes once the recorder runs, or fails with the
    // recorder's own error (told as a failed dictation, mapped); ends
    // cancelled when a stop or cancel withdraws it before it ran.
    QFuture<void> startRecording();
    // Sends a recording a failed dictation kept to the engine again and takes
    // its text the road of a stopped recording, in turn after the dictations
    // before it. A recording no longer on disk fails with
    // AudioRecordingError::fileNotFound.
    QFuture<void> retranscribe(const AudioRecording& recording);
    // Withdraws a start that waits, and finishes. Otherwise refused with
    // TranscriptionError::notRecording unless recording, and while a cancel
    // waits for the recorder (that cancel ends the recording). Otherwise
    // finishes once the dictation's text has been handed to the paste, or
    // fails: with the recorder's own error when the recording could not be
    // finished, with the mapped error when the engine failed.
    QFuture<void> stopRecording();
    // Abandons the recording under way (and a start waiting to record), or,
    // while none is, the dictations being transcribed: what the overlay
    // shows. Returns to idle once nothing is under way. Never fails.
    QFuture<void> cancel();
    // Abandons the dictations still being transcribed (a recording being
    // closed too); the texts that have come back are pasted at once, in
    // their order, and a recording under way goes on.
    void cancelTranscriptions();
    // Back to idle with no last transcription. Every dictation under way is
    // abandoned: capture stops and media paused for it is resumed.
    void reset();
    // Ondral is about to quit: texts that have come back are pasted in
    // turn, the other dictations are dropped, and a recording under way is
    // closed and kept (cancelled when audio is ephemeral). Finishes, once
    // the recorder is done, with what was dropped. Never fails.
    QFuture<Unfinished> finishBeforeQuit();

    // What the failed state shows for a recorder or engine error: the
    // dictation's own error where there is one, else the error unchanged.
    static std::exception_ptr mapError(std::exception_ptr error);

signals:
    void stateChanged();
    void lastTranscriptionChanged();
    // A dictation failed; told whatever the others are doing.
    void dictationFailed(const ondral::TranscriptionCoordinator::Failure& failure);
    // isTranscribing() changed.
    void transcribingChanged();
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

private:
    using Task = DictationTask<void>;
    struct Dictation;
    // Where the microphone stands.
    enum class Capture { None, Recording, Closing };

    void setState(TranscriptionState state);
    void setLastTranscription(const QString& text);
    // Shows what is under way, else how the last dictation ended; media
    // plays again once the last dictation has ended.
    void refresh();
    bool isUnderWay() const;
    // A dictation failed: the error is told, and shown once nothing else is under way.
    void tellFailure(const std::exception_ptr& mappedError, std::optional<AudioRecording> kept = std::nullopt,
                     bool retryCanSucceed = true);
    void cancelRecordingTasks();
    // The recorder ended the recording by itself: it is stopped as by the user.
    void cutOffRecording(CutOff why);
    // The close a queued start waited for has ended: the start records now.
    void runQueuedStart();
    // A queued start ends cancelled, having recorded nothing.
    void withdrawQueuedStart();

    void runRecording(const std::shared_ptr<Task>& task);
    void startRecorder(const std::shared_ptr<Task>& task);
    void runTranscription(const std::shared_ptr<Task>& task);
    void stopRecorder(const std::shared_ptr<Task>& task);
    // The recorder has closed the recording of `task` (ending as `stopped`).
    void recordingClosed(const std::shared_ptr<Task>& task, const QFuture<AudioRecording>& stopped);
    void transcribe(const AudioRecording& recording, const std::shared_ptr<Task>& task);
    void transcribed(const std::shared_ptr<Dictation>& dictation, const QFuture<TranscriptionResult>& done);
    void failTranscription(const std::shared_ptr<Dictation>& dictation, const std::exception_ptr& error);
    // Pastes the texts that have come back and wait for no dictation before
    // them but those waited for long enough.
    void deliverReady();
    // Texts after `dictation`, which has been waited for long enough, are pasted without it.
    void passOver(Dictation& dictation);
    void deliver(const std::shared_ptr<Dictation>& dictation);
    // Abandons the dictations on their way to the paste; with `keepTexts`,
    // those whose texts have come back are pasted instead.
    void dropTranscriptions(bool keepTexts = false);
    void abandon(const std::shared_ptr<Task>& task, const AudioRecording* recording = nullptr);
    void deleteIfEphemeral(const AudioRecording& recording);
    bool isCancelPending() const { return pendingCancel_ == generation_; }

    const std::shared_ptr<Recorder> recorder_;
    const std::shared_ptr<PasteClient> pasteClient_;
    AppSettings& settings_;
    MediaController& mediaController_;
    platform::Scheduler& scheduler_;
    const ServiceConfig& config_;
    TranscriptionPipeline pipeline_;

    TranscriptionState state_;
    // How the last dictation ended, shown once nothing is under way.
    TranscriptionState outcome_;
    std::optional<AudioRecording> keptRecording_;
    QString lastTranscription_;
    // What refresh() found under way, and transcribing, the last time.
    bool underWay_ = false;
    bool transcribing_ = false;

    Capture capture_ = Capture::None;
    std::optional<QFuture<void>> currentRecordingTask_;
    // The stop of the recording being closed.
    std::shared_ptr<Task> closingTask_;
    // The recorder's last cancel; a new recording waits for it to finish.
    std::optional<QFuture<void>> recorderCancel_;
    // Counts accepted starts, cancels and resets: a cancel or close that
    // finishes after a newer one of them leaves the microphone to that newer one.
    quint64 generation_ = 0;
    // The generation of the last cancel; pending while it is still the current one.
    std::optional<quint64> pendingCancel_;
    // The recorder's stop under way.
    std::optional<QFuture<AudioRecording>> stopping_;
    // A start that came while a recording was being closed.
    std::shared_ptr<Task> queuedStart_;
    std::optional<CutOff> cutOff_;
    // The dictations on their way to the paste, in the order they were recorded.
    std::deque<std::shared_ptr<Dictation>> dictations_;
};

}  // namespace ondral
