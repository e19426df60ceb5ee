#include "dictation/TranscriptionCoordinator.h"

#include "audio/AudioRecorderError.h"
#include "audio/AudioRecording.h"
#include "audio/Recorder.h"
#include "core/AppSettings.h"
#include "core/FutureWatch.h"
#include "core/HTTPError.h"
#include "core/Logging.h"
#include "core/ServiceConfig.h"
#include "dictation/DictationTask.h"
#include "dictation/MediaController.h"
#include "dictation/PasteClient.h"
#include "dictation/TranscriptionEngineError.h"
#include "dictation/TranscriptionError.h"
#include "dictation/TranscriptionProviderConfig.h"
#include "platform/Scheduler.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace ondral {

namespace {

void log(LogLevel level, const QString& message)
{
    AppLogger::log(level, LogCategory::Transcription, message);
}

std::exception_ptr refusal(TranscriptionError::Kind kind)
{
    return std::make_exception_ptr(TranscriptionError(kind));
}

// Stand-ins for a step that ended without an error of its own.
std::exception_ptr recorderFailed()
{
    return std::make_exception_ptr(AudioRecorderError(AudioRecorderError::Code::RecordingFailed));
}

std::exception_ptr canceledTranscription()
{
    return std::make_exception_ptr(
        TranscriptionEngineError::network(std::make_exception_ptr(URLLoadingError(URLLoadingError::Code::Cancelled))));
}

void deleteEphemeralRecording(const AudioRecording& recording)
{
    try {
        recording.deleteFile();
    } catch (...) {
        log(LogLevel::Warning,
            QStringLiteral("Ephemeral recording not deleted: ") + logDescription(std::current_exception()));
        return;
    }
    log(LogLevel::Debug, QStringLiteral("Ephemeral recording deleted"));
}

QString fileName(const AudioRecording& recording)
{
    return QFileInfo(recording.fileURL().toLocalFile()).fileName();
}

// Whether the engine may take the same recording after failing with
// `error`: a file it refused as too large it refuses again.
bool retryCanSucceed(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TranscriptionEngineError& e) {
        return e.kind() != TranscriptionEngineError::Kind::FileTooLarge;
    } catch (...) {
    }
    return true;
}

}  // namespace

const std::chrono::milliseconds TranscriptionCoordinator::kLongestWaitForEarlierText{
    qRound64(RequestOptions::defaults().timeoutSeconds * 1000)};

// A recording handed over to the pipeline, until its text has been pasted.
struct TranscriptionCoordinator::Dictation {
    Dictation(AudioRecording recording, std::shared_ptr<Task> task) : recording(std::move(recording)), task(std::move(task))
    {
    }
    ~Dictation()
    {
        if (waitLimit)
            waitLimit->cancel();
    }

    AudioRecording recording;
    // Its handle: what the stop (or the retry) returned.
    std::shared_ptr<Task> task;
    // Set once the text has come back, while it waits for those before it.
    std::optional<TranscriptionResult> result = std::nullopt;
    // Ends kLongestWaitForEarlierText after it was sent; the texts after it
    // no longer wait for it from then on.
    platform::ScheduledTaskHandle waitLimit;
    bool waitedForLongEnough = false;
    // A text after it has been pasted without it.
    bool passedOver = false;
};

TranscriptionCoordinator::TranscriptionCoordinator(std::shared_ptr<Recorder> recorder,
                                                   std::shared_ptr<TranscriptionEngine> engine,
                                                   std::shared_ptr<TextPostProcessor> postProcessor,
                                                   std::shared_ptr<PasteClient> pasteClient, AppSettings& settings,
                                                   MediaController& mediaController, PresetManager& presetManager,
                                                   QObject* parent)
    : TranscriptionCoordinator(std::move(recorder), std::move(engine), std::move(postProcessor), std::move(pasteClient),
                               settings, mediaController, presetManager, PresetServices::standard(),
                               platform::Scheduler::main(), parent)
{
}

TranscriptionCoordinator::TranscriptionCoordinator(std::shared_ptr<Recorder> recorder,
                                                   std::shared_ptr<TranscriptionEngine> engine,
                                                   std::shared_ptr<TextPostProcessor> postProcessor,
                                                   std::shared_ptr<PasteClient> pasteClient, AppSettings& settings,
                                                   MediaController& mediaController, PresetManager& presetManager,
                                                   PresetServices presetServices, platform::Scheduler& scheduler,
                                                   QObject* parent)
    : QObject(parent),
      recorder_(std::move(recorder)),
      pasteClient_(std::move(pasteClient)),
      settings_(settings),
      mediaController_(mediaController),
      scheduler_(scheduler),
      config_(presetServices.config),
      pipeline_(std::move(engine), std::move(postProcessor), settings, presetManager, std::move(presetServices))
{
    connect(&pipeline_, &TranscriptionPipeline::presetNotApplied, this, &TranscriptionCoordinator::presetNotApplied);
    connect(&pipeline_, &TranscriptionPipeline::customPresetNotApplied, this,
            &TranscriptionCoordinator::customPresetNotApplied);
    // The recorder ends capture at its maximum duration, when its input goes
    // away or the disk fills up; what was recorded is then transcribed like
    // any other stop.
    connect(recorder_.get(), &Recorder::maximumDurationReached, this, [this] { cutOffRecording(CutOff::LengthLimit); });
    connect(recorder_.get(), &Recorder::captureLost, this, [this] { cutOffRecording(CutOff::MicrophoneLost); });
    connect(recorder_.get(), &Recorder::diskFull, this, [this] { cutOffRecording(CutOff::DiskFull); });
}

TranscriptionCoordinator::~TranscriptionCoordinator()
{
    // The tasks' own handlers never run once this is gone: what they would do
    // on a cancel is done here.
    withdrawQueuedStart();
    cancelRecordingTasks();
    if (capture_ != Capture::None && !isCancelPending())
        recorder_->cancelRecording();
    dropTranscriptions();
    if (underWay_)
        mediaController_.resume();
    // A recording still being closed is handed over to nobody.
    if (stopping_ && !stopping_->isFinished() && settings_.ephemeralAudioForCloud())
        stopping_->then(recorder_.get(), [](const AudioRecording& recording) { deleteEphemeralRecording(recording); });
}

// Observable state

std::optional<AudioRecording> TranscriptionCoordinator::keptRecording() const
{
    if (state_.kind() != TranscriptionState::Kind::Failed)
        return std::nullopt;
    return keptRecording_;
}

bool TranscriptionCoordinator::isTranscribing() const
{
    return capture_ == Capture::Closing || !dictations_.empty();
}

bool TranscriptionCoordinator::isUnderWay() const
{
    return capture_ != Capture::None || queuedStart_ || !dictations_.empty();
}

void TranscriptionCoordinator::setState(TranscriptionState state)
{
    if (state == state_)
        return;
    state_ = std::move(state);
    emit stateChanged();
}

void TranscriptionCoordinator::setLastTranscription(const QString& text)
{
    if (text == lastTranscription_)
        return;
    lastTranscription_ = text;
    emit lastTranscriptionChanged();
}

void TranscriptionCoordinator::refresh()
{
    switch (capture_) {
    case Capture::Recording:
        setState(TranscriptionState::recording());
        break;
    case Capture::Closing:
        setState(TranscriptionState::processing());
        break;
    case Capture::None:
        setState(dictations_.empty() ? outcome_ : TranscriptionState::transcribing());
        break;
    }
    if (transcribing_ != isTranscribing()) {
        transcribing_ = !transcribing_;
        emit transcribingChanged();
    }
    if (std::exchange(underWay_, isUnderWay()) && !underWay_)
        mediaController_.resume();
}

void TranscriptionCoordinator::tellFailure(const std::exception_ptr& mappedError, std::optional<AudioRecording> kept,
                                           bool retryCanSucceed)
{
    outcome_ = TranscriptionState::failed(mappedError);
    keptRecording_ = retryCanSucceed ? kept : std::nullopt;
    emit dictationFailed({mappedError, std::move(kept), retryCanSucceed});
}

void TranscriptionCoordinator::cancelRecordingTasks()
{
    if (currentRecordingTask_)
        cancelUnfinished(*currentRecordingTask_);
    if (closingTask_)
        cancelUnfinished(closingTask_->future());
}

void TranscriptionCoordinator::cutOffRecording(CutOff why)
{
    if (capture_ != Capture::Recording || isCancelPending())
        return;
    cutOff_ = why;
    stopRecording();
    emit recordingCutOff(why);
}

// Start

QFuture<void> TranscriptionCoordinator::startRecording()
{
    // A recording being closed is no dictation the start would disturb: the
    // start follows it, so that quick presses end as they were pressed.
    if (capture_ == Capture::Closing && !isCancelPending()) {
        if (!queuedStart_) {
            log(LogLevel::Info, QStringLiteral("Recording starts once the previous one is closed"));
            queuedStart_ = std::make_shared<Task>("recording");
        }
        return queuedStart_->future();
    }
    // Checked before anything is cancelled: a second press must not end the recording under way.
    if (capture_ == Capture::Recording && !isCancelPending()) {
        log(LogLevel::Warning, QStringLiteral("Cannot start recording in state: recording"));
        return QtFuture::makeExceptionalFuture(refusal(TranscriptionError::Kind::AlreadyRecording));
    }
    if (const std::optional<QString> unsendable = config_.unsendableAnonKey()) {
        // Nothing is recorded that could only go out with the placeholder key.
        const std::exception_ptr error = std::make_exception_ptr(TranscriptionError::backendNotConfigured(*unsendable));
        log(LogLevel::Error, QStringLiteral("Recording not started: ") + errorDescription(error));
        tellFailure(error);
        refresh();
        return QtFuture::makeExceptionalFuture(error);
    }
    ++generation_;
    auto task = std::make_shared<Task>("recording");
    currentRecordingTask_ = task->future();
    runRecording(task);
    return task->future();
}

void TranscriptionCoordinator::runQueuedStart()
{
    if (!queuedStart_)
        return;
    const std::shared_ptr<Task> task = std::exchange(queuedStart_, nullptr);
    ++generation_;
    currentRecordingTask_ = task->future();
    runRecording(task);
}

void TranscriptionCoordinator::withdrawQueuedStart()
{
    if (const std::shared_ptr<Task> task = std::exchange(queuedStart_, nullptr)) {
        log(LogLevel::Info, QStringLiteral("The start waiting for the previous recording is withdrawn"));
        cancelUnfinished(task->future());
        task->finish();
    }
}

void TranscriptionCoordinator::runRecording(const std::shared_ptr<Task>& task)
{
    cutOff_.reset();
    capture_ = Capture::Recording;
    mediaController_.pause();
    refresh();
    startRecorder(task);
}

void TranscriptionCoordinator::startRecorder(const std::shared_ptr<Task>& task)
{
    // The recorder is still closing or abandoning the last recording.
    const auto retry = [this, task](const auto&) {
        if (task->isCanceled())
            return abandon(task);
        startRecorder(task);
    };
    if (stopping_ && !stopping_->isFinished())
        return task->await(this, *stopping_, Task::StepOnCancel::Leave, retry);
    if (recorderCancel_ && !recorderCancel_->isFinished())
        return task->await(this, *recorderCancel_, Task::StepOnCancel::Leave, retry);
    task->await(this, recorder_->startRecording(), Task::StepOnCancel::Leave,
                [this, task](const QFuture<void>& started) {
                    if (task->isCanceled())
                        return abandon(task);
                    try {
                        valueOf(started, recorderFailed());
                    } catch (...) {
                        const std::exception_ptr error = std::current_exception();
                        const std::exception_ptr mapped = mapError(error);
                        capture_ = Capture::None;
                        tellFailure(mapped);
                        refresh();
                        log(LogLevel::Error, QStringLiteral("Recording failed: ") + logDescription(mapped));
                        return task->fail(error);
                    }
                    log(LogLevel::Info, QStringLiteral("Recording started"));
                    task->finish();
                });
}

// Retry of a kept recording

QFuture<void> TranscriptionCoordinator::retranscribe(const AudioRecording& recording)
{
    if (!QFileInfo::exists(recording.fileURL().toLocalFile())) {
        const std::exception_ptr gone = std::make_exception_ptr(AudioRecordingError::fileNotFound(recording.fileURL()));
        tellFailure(gone);
        refresh();
        return QtFuture::makeExceptionalFuture(gone);
    }
    log(LogLevel::Info, QStringLiteral("Retrying the transcription of ") + fileName(recording));
    auto task = std::make_shared<Task>("transcription");
    transcribe(recording, task);
    refresh();
    return task->future();
}

// Stop

QFuture<void> TranscriptionCoordinator::stopRecording()
{
    if (queuedStart_) {
        // A tap while a recording closes ends quietly, as quick presses do.
        withdrawQueuedStart();
        return QtFuture::makeReadyFuture();
    }
    if (capture_ != Capture::Recording || isCancelPending())
        return QtFuture::makeExceptionalFuture(refusal(TranscriptionError::Kind::NotRecording));
    auto task = std::make_shared<Task>("transcription");
    runTranscription(task);
    return task->future();
}

void TranscriptionCoordinator::runTranscription(const std::shared_ptr<Task>& task)
{
    capture_ = Capture::Closing;
    closingTask_ = task;
    refresh();
    if (currentRecordingTask_ && !currentRecordingTask_->isFinished()) {
        // A stop right after the start: the recorder can only stop once it runs.
        task->await(this, *currentRecordingTask_, Task::StepOnCancel::Leave,
                    [this, task](const QFuture<void>& started) {
                        if (task->isCanceled())
                            return abandon(task);
                        try {
                            valueOf(started, recorderFailed());
                        } catch (...) {
                            // The recording task has told the failure.
                            task->fail(std::current_exception());
                            runQueuedStart();
                            return refresh();
                        }
                        stopRecorder(task);
                    });
        return;
    }
    stopRecorder(task);
}

void TranscriptionCoordinator::stopRecorder(const std::shared_ptr<Task>& task)
{
    // Waited for even after a cancel: the recording it hands over is this task's to dispose of.
    stopping_ = recorder_->stopRecording();
    whenEnded(*stopping_, this, [this, task, generation = generation_](const QFuture<AudioRecording>& stopped) {
        if (stopping_ && stopping_->isFinished())
            stopping_.reset();
        if (closingTask_ == task)
            closingTask_.reset();
        // A cancel, reset or start since owns the microphone.
        if (generation == generation_ && capture_ == Capture::Closing)
            capture_ = Capture::None;
        recordingClosed(task, stopped);
        // The microphone is free: a start that waited for it records now.
        runQueuedStart();
        refresh();
    });
}

void TranscriptionCoordinator::recordingClosed(const std::shared_ptr<Task>& task, const QFuture<AudioRecording>& stopped)
{
    std::optional<AudioRecording> recording;
    try {
        recording = valueOf(stopped, recorderFailed());
    } catch (...) {
        if (task->isCanceled())
            return abandon(task);
        const std::exception_ptr error = std::current_exception();
        tellFailure(mapError(error));
        return task->fail(error);
    }
    if (task->isCanceled())
        return abandon(task, &*recording);
    log(LogLevel::Info, QStringLiteral("Recording stopped: ") + fileName(*recording));
    transcribe(*recording, task);
}

// Transcription and the paste, in turn

void TranscriptionCoordinator::transcribe(const AudioRecording& recording, const std::shared_ptr<Task>& task)
{
    auto dictation = std::make_shared<Dictation>(recording, task);
    dictations_.push_back(dictation);
    dictation->waitLimit = scheduler_.after(
        kLongestWaitForEarlierText, [self = QPointer(this), weak = std::weak_ptr<Dictation>(dictation)] {
            const std::shared_ptr<Dictation> late = weak.lock();
            if (!self || !late)
                return;
            late->waitedForLongEnough = true;
            self->deliverReady();
        });
    task->await(this, pipeline_.run(recording), Task::StepOnCancel::Cancel,
                [this, dictation](const QFuture<TranscriptionResult>& done) { transcribed(dictation, done); });
}

void TranscriptionCoordinator::transcribed(const std::shared_ptr<Dictation>& dictation,
                                           const QFuture<TranscriptionResult>& done)
{
    // Dropped: whoever dropped it has disposed of it.
    if (dictation->task->isCanceled())
        return;
    try {
        dictation->result = valueOf(done, canceledTranscription());
    } catch (...) {
        return failTranscription(dictation, std::current_exception());
    }
    deliverReady();
    refresh();
}

void TranscriptionCoordinator::failTranscription(const std::shared_ptr<Dictation>& dictation,
                                                 const std::exception_ptr& error)
{
    std::erase(dictations_, dictation);
    const std::exception_ptr mapped = mapError(error);
    const AudioRecording& recording = dictation->recording;
    deleteIfEphemeral(recording);
    const bool kept = QFileInfo::exists(recording.fileURL().toLocalFile());
    tellFailure(mapped, kept ? std::optional(recording) : std::nullopt, retryCanSucceed(error));
    dictation->task->fail(mapped);
    // Those after it no longer wait for it.
    deliverReady();
    refresh();
}

void TranscriptionCoordinator::deliverReady()
{
    for (;;) {
        // The first dictation that has come back or is still waited for.
        const auto next = std::find_if(dictations_.begin(), dictations_.end(), [](const auto& dictation) {
            return dictation->result || !dictation->waitedForLongEnough;
        });
        if (next == dictations_.end() || !(*next)->result)
            return;
        const std::shared_ptr<Dictation> dictation = *next;
        std::for_each(dictations_.begin(), next, [this](const auto& earlier) { passOver(*earlier); });
        dictations_.erase(next);
        deliver(dictation);
    }
}

void TranscriptionCoordinator::passOver(Dictation& dictation)
{
    if (std::exchange(dictation.passedOver, true))
        return;
    log(LogLevel::Warning, QStringLiteral("No text yet for %1, %2 s after it was sent: the texts after it are pasted "
                                          "without it, and its own once it comes")
                               .arg(fileName(dictation.recording))
                               .arg(kLongestWaitForEarlierText.count() / 1000.0));
}

void TranscriptionCoordinator::deliver(const std::shared_ptr<Dictation>& dictation)
{
    deleteIfEphemeral(dictation->recording);
    const TranscriptionResult& result = *dictation->result;
    const QString text = result.text().content();
    outcome_ = TranscriptionState::completed(result);
    keptRecording_.reset();
    refresh();
    setLastTranscription(text);
    if (settings_.copyTextOnRecordingStop())
        pasteClient_->paste(text);
    log(LogLevel::Info, QStringLiteral("Transcription completed: %1 chars").arg(graphemeCount(text)));
    dictation->task->finish();
}

void TranscriptionCoordinator::dropTranscriptions(bool keepTexts)
{
    if (closingTask_)
        cancelUnfinished(closingTask_->future());
    std::vector<std::shared_ptr<Dictation>> back;
    for (const std::shared_ptr<Dictation>& dictation : std::exchange(dictations_, {})) {
        if (keepTexts && dictation->result) {
            back.push_back(dictation);
            continue;
        }
        // The task's step is cancelled with it: the transfer under way ends.
        cancelUnfinished(dictation->task->future());
        dictation->task->finish();
        deleteIfEphemeral(dictation->recording);
    }
    for (const std::shared_ptr<Dictation>& dictation : back)
        deliver(dictation);
}

void TranscriptionCoordinator::abandon(const std::shared_ptr<Task>& task, const AudioRecording* recording)
{
    if (recording)
        deleteIfEphemeral(*recording);
    task->finish();
}

void TranscriptionCoordinator::deleteIfEphemeral(const AudioRecording& recording)
{
    if (settings_.ephemeralAudioForCloud())
        deleteEphemeralRecording(recording);
}

// Cancel, reset and quit

QFuture<void> TranscriptionCoordinator::cancel()
{
    // With no recording under way, the overlay shows the dictations being transcribed.
    if (capture_ == Capture::None && !dictations_.empty()) {
        cancelTranscriptions();
        return QtFuture::makeReadyFuture();
    }
    withdrawQueuedStart();
    cancelRecordingTasks();
    const quint64 generation = ++generation_;
    pendingCancel_ = generation;
    cutOff_.reset();
    const QFuture<void> recorderCanceled = recorder_->cancelRecording();
    recorderCancel_ = recorderCanceled;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    whenEnded(recorderCanceled, this, [this, promise, generation](const QFuture<void>&) {
        // A start or reset that came meanwhile owns the microphone now.
        if (generation == generation_) {
            pendingCancel_.reset();
            capture_ = Capture::None;
            outcome_ = TranscriptionState::idle();
            // Media is given back even when nothing was under way, as it is at the end of a dictation.
            if (!isUnderWay()) {
                underWay_ = false;
                mediaController_.resume();
            }
            refresh();
        }
        log(LogLevel::Notice, QStringLiteral("Transcription canceled"));
        promise->finish();
    });
    return promise->future();
}

void TranscriptionCoordinator::cancelTranscriptions()
{
    // Ends quietly; a text pasted now is how the dictations ended.
    outcome_ = TranscriptionState::idle();
    dropTranscriptions(true);
    refresh();
    log(LogLevel::Notice, QStringLiteral("Transcription canceled"));
}

void TranscriptionCoordinator::reset()
{
    cutOff_.reset();
    // The recording under way is abandoned, its capture too: the microphone
    // never stays open behind an idle state.
    if (capture_ != Capture::None)
        recorderCancel_ = recorder_->cancelRecording();
    capture_ = Capture::None;
    recorder_->reset();
    withdrawQueuedStart();
    cancelRecordingTasks();
    dropTranscriptions();
    ++generation_;
    outcome_ = TranscriptionState::idle();
    refresh();
    setLastTranscription(QString());
    log(LogLevel::Debug, QStringLiteral("Coordinator reset"));
}

QFuture<TranscriptionCoordinator::Unfinished> TranscriptionCoordinator::finishBeforeQuit()
{
    auto unfinished = std::make_shared<Unfinished>();
    auto quit = std::make_shared<QPromise<Unfinished>>();
    quit->start();
    const auto finish = [quit, unfinished] {
        quit->addResult(*unfinished);
        quit->finish();
    };
    const bool ephemeral = settings_.ephemeralAudioForCloud();
    withdrawQueuedStart();
    for (const std::shared_ptr<Dictation>& dictation : dictations_) {
        if (dictation->result)
            continue;
        ++unfinished->dictations;
        if (!ephemeral)
            unfinished->kept << dictation->recording;
    }
    // A text that has come back is pasted, even while one before it has not.
    dropTranscriptions(true);

    // The recording under way is closed and kept; one whose microphone has
    // not begun to deliver has nothing to keep.
    const bool started = currentRecordingTask_ && currentRecordingTask_->isFinished() &&
                         !currentRecordingTask_->isCanceled();
    const bool closing = capture_ == Capture::Closing && stopping_;
    const bool recorded = closing || (capture_ == Capture::Recording && started);
    if (capture_ == Capture::None || isCancelPending()) {
        finish();
    } else if (recorded && !ephemeral) {
        cancelRecordingTasks();
        if (!closing)
            stopping_ = recorder_->stopRecording();
        whenEnded(*stopping_, this, [unfinished, finish](const QFuture<AudioRecording>& stopped) {
            try {
                unfinished->kept << valueOf(stopped, recorderFailed());
                ++unfinished->dictations;
            } catch (...) {
                // Too short to keep: nothing was said worth telling.
            }
            finish();
        });
    } else {
        cancelRecordingTasks();
        unfinished->dictations += recorded ? 1 : 0;
        whenEnded(recorder_->cancelRecording(), this, [finish](const QFuture<void>&) { finish(); });
    }
    capture_ = Capture::None;
    ++generation_;
    refresh();
    return quit->future();
}

// Errors

std::exception_ptr TranscriptionCoordinator::mapError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AudioRecorderError& e) {
        if (e.code() == AudioRecorderError::Code::PermissionDenied)
            return std::make_exception_ptr(TranscriptionError(TranscriptionError::Kind::MicrophonePermissionDenied));
    } catch (const TranscriptionEngineError& e) {
        using Kind = TranscriptionEngineError::Kind;
        switch (e.kind()) {
        case Kind::ApiError:
            // A refused key or account is shown as the engine describes it.
            if (e.statusCode() != 401 && e.statusCode() != 402 && e.statusCode() != 403)
                return std::make_exception_ptr(TranscriptionError::serverError(e.statusCode(), e.message()));
            break;
        case Kind::FileTooLarge:
            return std::make_exception_ptr(TranscriptionError::audioProcessingFailed(QStringLiteral("File too large")));
        case Kind::InvalidResponse:
            return std::make_exception_ptr(TranscriptionError(TranscriptionError::Kind::InvalidResponse));
        default:
            break;
        }
    } catch (...) {
    }
    return error;
}

}  // namespace ondral
