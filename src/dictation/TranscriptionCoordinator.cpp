#include "dictation/TranscriptionCoordinator.h"

#include "audio/AudioRecorderError.h"
#include "audio/AudioRecording.h"
#include "audio/Recorder.h"
#include "core/AppSettings.h"
#include "core/HTTPClient.h"
#include "core/HTTPError.h"
#include "core/FutureWatch.h"
#include "core/Logging.h"
#include "core/NumberText.h"
#include "core/ServiceConfig.h"
#include "core/ShownText.h"
#include "dictation/MediaController.h"
#include "dictation/PasteClient.h"
#include "dictation/PresetManager.h"
#include "dictation/PresetProcessor.h"
#include "dictation/TextPostProcessor.h"
#include "dictation/TranscriptionEngine.h"
#include "dictation/TranscriptionEngineError.h"
#include "dictation/TranscriptionError.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>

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

// Stand-ins for a step cancelled without an error of its own.
std::exception_ptr recorderFailed()
{
    return std::make_exception_ptr(AudioRecorderError(AudioRecorderError::Code::RecordingFailed));
}

std::exception_ptr canceledTransfer()
{
    return std::make_exception_ptr(URLLoadingError(URLLoadingError::Code::Cancelled));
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

// The result with a new text and identifier; everything else comes from the
// old result, the metadata derived from it as the engine derives it.
TranscriptionResult withText(const TranscriptionResult& old, QUuid id, TranscriptionText text)
{
    return TranscriptionResult(std::move(id), std::move(text), old.language(), old.modelUsed(),
                               old.processingDuration(), old.metadata().segments, old.metadata().audioRecordingId,
                               old.createdAt());
}

// The result with nothing but text to publish and paste: the servers' replies
// may hold control characters, which an editor or a terminal would obey.
// None when nothing is left.
std::optional<TranscriptionResult> asPlainText(const TranscriptionResult& result)
{
    const QString& received = result.text().content();
    const QString text = withoutControlCharacters(received);
    if (text == received)
        return result;
    // The ends are trimmed as the engine trims what it receives.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return withText(result, result.id(), TranscriptionText::unchecked(trimmed));
}

}  // namespace

// One run of the recording or transcription body. The promise's future is the
// task handle; cancelling it is the request to stop, which the body checks
// after every step it waits for.
struct TranscriptionCoordinator::Task {
    explicit Task(const char* signpostName) : signpost(signpostName)
    {
        promise.start();
        interval = signpost.begin(QStringLiteral("start"));
    }

    bool isCanceled() const { return promise.isCanceled(); }
    QFuture<void> future() { return promise.future(); }

    void finish()
    {
        signpost.end(interval, QStringLiteral("complete"));
        promise.finish();
    }

    void fail(std::exception_ptr error)
    {
        promise.setException(error);
        finish();
    }

    enum class StepOnCancel { Cancel, Leave };

    // Calls `handler(step)` on the coordinator's thread once `step` has ended,
    // or as soon as the task is cancelled: the task does not wait for a step
    // that need not honour a cancel. The step is cancelled with the task
    // unless it belongs to someone else (`Leave`).
    template <typename T, typename Handler>
    void await(QObject* context, const QFuture<T>& step, StepOnCancel onCancel, Handler handler)
    {
        auto pending = std::make_shared<std::optional<Handler>>(std::move(handler));
        const auto runOnce = [pending](const QFuture<T>& ended) {
            if (!*pending)
                return;
            Handler run = std::move(**pending);
            pending->reset();
            run(ended);
        };
        auto* cancelWatch = new QFutureWatcher<void>(context);
        QObject::connect(cancelWatch, &QFutureWatcherBase::canceled, context,
                         [target = QFuture<T>(step), onCancel, pending, runOnce]() mutable {
                             // A failing task reports itself cancelled too, once its step has been handled.
                             if (!*pending)
                                 return;
                             if (onCancel == StepOnCancel::Cancel)
                                 cancelUnfinished(target);
                             runOnce(target);
                         });
        QObject::connect(cancelWatch, &QFutureWatcherBase::finished, cancelWatch, &QObject::deleteLater);
        cancelWatch->setFuture(future());
        whenEnded(step, context, runOnce);
    }

    QPromise<void> promise;
    Signpost signpost;
    Signpost::IntervalState interval;
};

TranscriptionCoordinator::PresetServices TranscriptionCoordinator::PresetServices::standard()
{
    return {&HTTPClient::defaultClient, ServiceConfig::standard(), platform::Clock::system()};
}

TranscriptionCoordinator::TranscriptionCoordinator(std::shared_ptr<Recorder> recorder,
                                                   std::shared_ptr<TranscriptionEngine> engine,
                                                   std::shared_ptr<TextPostProcessor> postProcessor,
                                                   std::shared_ptr<PasteClient> pasteClient, AppSettings& settings,
                                                   MediaController& mediaController, PresetManager& presetManager,
                                                   QObject* parent)
    : TranscriptionCoordinator(std::move(recorder), std::move(engine), std::move(postProcessor), std::move(pasteClient),
                               settings, mediaController, presetManager, PresetServices::standard(), parent)
{
}

TranscriptionCoordinator::TranscriptionCoordinator(std::shared_ptr<Recorder> recorder,
                                                   std::shared_ptr<TranscriptionEngine> engine,
                                                   std::shared_ptr<TextPostProcessor> postProcessor,
                                                   std::shared_ptr<PasteClient> pasteClient, AppSettings& settings,
                                                   MediaController& mediaController, PresetManager& presetManager,
                                                   PresetServices presetServices, QObject* parent)
    : QObject(parent),
      recorder_(std::move(recorder)),
      engine_(std::move(engine)),
      postProcessor_(std::move(postProcessor)),
      pasteClient_(std::move(pasteClient)),
      settings_(settings),
      mediaController_(mediaController),
      presetManager_(presetManager),
      presetServices_(std::move(presetServices))
{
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
    cancelTasks();
    if (state_.isInProgress()) {
        if (!isCancelPending())
            recorder_->cancelRecording();
        mediaController_.resume();
    }
    if (handedOver_)
        deleteIfEphemeral(*handedOver_);
    // A recording still being finished is handed over to nobody.
    if (stopping_ && !stopping_->isFinished() && settings_.ephemeralAudioForCloud()) {
        stopping_->then(recorder_.get(), [](const AudioRecording& recording) { deleteEphemeralRecording(recording); });
    }
}

// Observable state

void TranscriptionCoordinator::setState(TranscriptionState state)
{
    if (state.kind() != TranscriptionState::Kind::Failed)
        keptRecording_.reset();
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

// A dictation that failed shows its error and gives the media back.
void TranscriptionCoordinator::showFailure(const std::exception_ptr& mappedError, std::optional<AudioRecording> kept)
{
    keptRecording_ = std::move(kept);
    setState(TranscriptionState::failed(mappedError));
    mediaController_.resume();
}

void TranscriptionCoordinator::cancelTasks()
{
    withdrawQueuedStart();
    if (currentRecordingTask_)
        cancelUnfinished(*currentRecordingTask_);
    if (currentTranscriptionTask_)
        cancelUnfinished(*currentTranscriptionTask_);
}

void TranscriptionCoordinator::cutOffRecording(CutOff why)
{
    if (state_.kind() != TranscriptionState::Kind::Recording || isCancelPending())
        return;
    cutOff_ = why;
    stopRecording();
    emit recordingCutOff(why);
}

// Start

std::exception_ptr TranscriptionCoordinator::refusalWhileBusy(const QString& what) const
{
    if (!state_.isInProgress())
        return nullptr;
    log(LogLevel::Warning, QStringLiteral("Cannot %1 in state: %2").arg(what, state_.caseName()));
    switch (state_.kind()) {
    case TranscriptionState::Kind::Recording:
        return refusal(TranscriptionError::Kind::AlreadyRecording);
    case TranscriptionState::Kind::Processing:
        return refusal(TranscriptionError::Kind::StillFinishingRecording);
    default:
        return refusal(TranscriptionError::Kind::StillTranscribing);
    }
}

QFuture<void> TranscriptionCoordinator::startRecording(StartKind kind)
{
    // A recording being closed is no dictation the start would disturb: the
    // start follows it, so that quick presses end as they were pressed. A
    // hold follows a dictation being transcribed too: the user holds the key
    // to speak, and a refusal would lose what they say.
    const bool held = kind == StartKind::Hold;
    const TranscriptionState::Kind now = state_.kind();
    if (!isCancelPending() &&
        (now == TranscriptionState::Kind::Processing || (held && now == TranscriptionState::Kind::Transcribing))) {
        const bool waited = hasWaitingStart();
        const bool waitedHeld = hasWaitingHold();
        if (!queuedStart_) {
            log(LogLevel::Info, now == TranscriptionState::Kind::Processing
                                    ? QStringLiteral("Recording starts once the previous one is closed")
                                    : QStringLiteral("Recording starts once the previous dictation is transcribed"));
            queuedStart_ = std::make_shared<Task>("recording");
        }
        queuedStartHeld_ = queuedStartHeld_ || held;
        if (!waited || waitedHeld != queuedStartHeld_)
            emit waitingStartChanged();
        return queuedStart_->future();
    }
    // Checked before anything is cancelled: a second press must not end the dictation under way.
    if (const std::exception_ptr refused = refusalWhileBusy(QStringLiteral("start recording")))
        return QtFuture::makeExceptionalFuture(refused);
    if (const std::optional<QString> unsendable = presetServices_.config.unsendableAnonKey()) {
        // Nothing is recorded that could only go out with the placeholder key.
        const std::exception_ptr error = std::make_exception_ptr(TranscriptionError::backendNotConfigured(*unsendable));
        log(LogLevel::Error, QStringLiteral("Recording not started: ") + errorDescription(error));
        showFailure(error);
        return QtFuture::makeExceptionalFuture(error);
    }
    cancelTasks();
    ++generation_;
    auto task = std::make_shared<Task>("recording");
    currentRecordingTask_ = task->future();
    runRecording(task);
    return task->future();
}

std::shared_ptr<TranscriptionCoordinator::Task> TranscriptionCoordinator::takeQueuedStart()
{
    std::shared_ptr<Task> task = std::exchange(queuedStart_, nullptr);
    queuedStartHeld_ = false;
    if (task)
        emit waitingStartChanged();
    return task;
}

void TranscriptionCoordinator::runQueuedStart()
{
    // A hold waits on while the recording it waited for is transcribed.
    if (!queuedStart_ || (queuedStartHeld_ && state_.isInProgress()))
        return;
    const std::shared_ptr<Task> task = takeQueuedStart();
    if (const std::exception_ptr refused = refusalWhileBusy(QStringLiteral("start recording")))
        return task->fail(refused);
    ++generation_;
    currentRecordingTask_ = task->future();
    runRecording(task);
}

void TranscriptionCoordinator::withdrawQueuedStart(std::exception_ptr why)
{
    if (const std::shared_ptr<Task> task = takeQueuedStart()) {
        log(LogLevel::Info, QStringLiteral("The start waiting for the previous dictation is withdrawn"));
        if (why)
            return task->fail(why);
        cancelUnfinished(task->future());
        task->finish();
    }
}

void TranscriptionCoordinator::runRecording(const std::shared_ptr<Task>& task)
{
    cutOff_.reset();
    setState(TranscriptionState::recording());
    mediaController_.pause();
    if (recorderCancel_ && !recorderCancel_->isFinished()) {
        // The recorder is still abandoning the previous recording.
        task->await(this, *recorderCancel_, Task::StepOnCancel::Leave, [this, task](const QFuture<void>&) {
            if (task->isCanceled())
                return abandon(task);
            startRecorder(task);
        });
        return;
    }
    startRecorder(task);
}

void TranscriptionCoordinator::startRecorder(const std::shared_ptr<Task>& task)
{
    task->await(this, recorder_->startRecording(), Task::StepOnCancel::Leave,
                [this, task](const QFuture<void>& started) {
                    if (task->isCanceled())
                        return abandon(task);
                    try {
                        valueOf(started, recorderFailed());
                    } catch (...) {
                        const std::exception_ptr error = std::current_exception();
                        const std::exception_ptr mapped = mapError(error);
                        showFailure(mapped);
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
    if (const std::exception_ptr refused = refusalWhileBusy(QStringLiteral("retry a transcription")))
        return QtFuture::makeExceptionalFuture(refused);
    cancelTasks();
    ++generation_;
    cutOff_.reset();
    auto task = std::make_shared<Task>("transcription");
    currentTranscriptionTask_ = task->future();
    const QString path = recording.fileURL().toLocalFile();
    if (!QFileInfo::exists(path)) {
        const std::exception_ptr gone = std::make_exception_ptr(AudioRecordingError::fileNotFound(recording.fileURL()));
        showFailure(gone);
        task->fail(gone);
        return task->future();
    }
    log(LogLevel::Info, QStringLiteral("Retrying the transcription of ") + QFileInfo(path).fileName());
    handedOver_ = recording;
    setState(TranscriptionState::transcribing());
    transcribe(task, recording);
    return task->future();
}

// Stop

QFuture<void> TranscriptionCoordinator::stopRecording()
{
    if (queuedStart_) {
        // A hold let go while it waited for a transcription is told: the user
        // may have spoken. A tap while a recording closes ends quietly, as
        // quick presses do.
        const bool told = queuedStartHeld_ && state_.kind() == TranscriptionState::Kind::Transcribing;
        withdrawQueuedStart(told ? refusal(TranscriptionError::Kind::ReleasedBeforeRecording) : nullptr);
        return QtFuture::makeReadyFuture();
    }
    if (state_.kind() != TranscriptionState::Kind::Recording || isCancelPending())
        return QtFuture::makeExceptionalFuture(refusal(TranscriptionError::Kind::NotRecording));
    auto task = std::make_shared<Task>("transcription");
    currentTranscriptionTask_ = task->future();
    runTranscription(task);
    return task->future();
}

void TranscriptionCoordinator::runTranscription(const std::shared_ptr<Task>& task)
{
    setState(TranscriptionState::processing());
    if (currentRecordingTask_ && !currentRecordingTask_->isFinished()) {
        // A stop right after the start: the recorder can only stop once it runs.
        task->await(this, *currentRecordingTask_, Task::StepOnCancel::Leave,
                    [this, task](const QFuture<void>& started) {
                        if (task->isCanceled())
                            return abandon(task);
                        try {
                            valueOf(started, recorderFailed());
                        } catch (...) {
                            // The recording task has shown the failure and resumed media.
                            task->fail(std::current_exception());
                            return runQueuedStart();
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
    whenEnded(*stopping_, this, [this, task](const QFuture<AudioRecording>& stopped) {
        stopping_.reset();
        std::optional<AudioRecording> recording;
        try {
            recording = valueOf(stopped, recorderFailed());
            handedOver_ = recording;
        } catch (...) {
            if (task->isCanceled())
                return abandon(task);
            const std::exception_ptr error = std::current_exception();
            showFailure(mapError(error));
            task->fail(error);
            return runQueuedStart();
        }
        if (task->isCanceled())
            return abandon(task, &*recording);
        log(LogLevel::Info, QStringLiteral("Recording stopped: ") + QFileInfo(recording->fileURL().path()).fileName());
        setState(TranscriptionState::transcribing());
        runQueuedStart();
        transcribe(task, *recording);
    });
}

void TranscriptionCoordinator::transcribe(const std::shared_ptr<Task>& task, const AudioRecording& recording)
{
    task->await(this, engine_->transcribe(recording, settings_.languageHint()), Task::StepOnCancel::Cancel,
                [this, task, recording](const QFuture<TranscriptionResult>& done) {
                    if (task->isCanceled())
                        return abandon(task, &recording);
                    std::optional<TranscriptionResult> result;
                    try {
                        result = valueOf(
                            done, std::make_exception_ptr(TranscriptionEngineError::network(canceledTransfer())));
                    } catch (...) {
                        return failTranscription(task, recording, std::current_exception());
                    }
                    log(LogLevel::Info, QStringLiteral("Engine transcribed: model=") + result->modelUsed());
                    applyPostProcessing(task, recording, *result);
                });
}

// The text steps: neither fails the dictation; a failing step keeps the text it was given.

void TranscriptionCoordinator::applyPostProcessing(const std::shared_ptr<Task>& task, const AudioRecording& recording,
                                                   const TranscriptionResult& result)
{
    const auto presetStep = [this, task, recording](const TranscriptionResult& current) {
        if (const OptionalCustomPreset& custom = presetManager_.selectedCustomPreset())
            emit customPresetNotApplied(custom->name);
        const TranscriptionPreset preset = presetManager_.builtInPresetToApply();
        const bool grammar = settings_.grammarCorrectionEnabled();
        if (preset == TranscriptionPreset::Raw && !grammar)
            return complete(task, recording, current);
        applyPreset(task, recording, current, preset, grammar);
    };
    if (!postProcessor_)
        return presetStep(result);
    task->await(this, postProcessor_->process(result.text().content()), Task::StepOnCancel::Cancel,
                [this, task, recording, result, presetStep](const QFuture<QString>& processed) {
                    if (task->isCanceled())
                        return abandon(task, &recording);
                    std::optional<TranscriptionResult> corrected;
                    try {
                        // The step's text is taken as it comes.
                        const QString text = valueOf(processed, canceledTransfer());
                        corrected = withText(result, QUuid::createUuid(), TranscriptionText::unchecked(text));
                    } catch (...) {
                        log(LogLevel::Warning,
                            QStringLiteral("Post-processing failed: ") + logDescription(std::current_exception()));
                    }
                    presetStep(corrected.value_or(result));
                });
}

void TranscriptionCoordinator::applyPreset(const std::shared_ptr<Task>& task, const AudioRecording& recording,
                                           const TranscriptionResult& result, TranscriptionPreset preset,
                                           bool grammarCorrection)
{
    auto processor = std::make_shared<PresetProcessor>(presetServices_.makeHTTPClient(), presetServices_.config,
                                                       presetServices_.clock);
    // With no preset of its own the step corrects the grammar alone, and says so when it fails.
    const TranscriptionPreset told = preset == TranscriptionPreset::Raw ? TranscriptionPreset::Grammar : preset;
    task->await(this, processor->process(result.text().content(), preset, grammarCorrection),
                Task::StepOnCancel::Cancel,
                [this, task, recording, result, preset, told, processor](const QFuture<ProcessedTranscription>& done) {
                    if (task->isCanceled())
                        return abandon(task, &recording);
                    std::optional<TranscriptionResult> rewritten;
                    try {
                        const ProcessedTranscription processed = valueOf(done, canceledTransfer());
                        rewritten = withText(result, result.id(), TranscriptionText(processed.processedText));
                        log(LogLevel::Info,
                            QStringLiteral("Preset processing complete: preset=%1, time=%2s")
                                .arg(rawValue(preset), shortestDecimalText(processed.processingTime)));
                    } catch (...) {
                        const std::exception_ptr error = std::current_exception();
                        log(LogLevel::Error, QStringLiteral("Preset processing failed: ") + logDescription(error));
                        emit presetNotApplied(told, errorDescription(error));
                    }
                    complete(task, recording, rewritten.value_or(result));
                });
}

void TranscriptionCoordinator::failTranscription(const std::shared_ptr<Task>& task, const AudioRecording& recording,
                                                 const std::exception_ptr& error)
{
    const std::exception_ptr mapped = mapError(error);
    deleteIfEphemeral(recording);
    const bool kept = QFileInfo::exists(recording.fileURL().toLocalFile());
    showFailure(mapped, kept ? std::optional(recording) : std::nullopt);
    task->fail(mapped);
    runQueuedStart();
}

void TranscriptionCoordinator::complete(const std::shared_ptr<Task>& task, const AudioRecording& recording,
                                        const TranscriptionResult& received)
{
    const std::optional<TranscriptionResult> result = asPlainText(received);
    if (!result)
        return failTranscription(task, recording, std::make_exception_ptr(TranscriptionTextError::empty()));
    deleteIfEphemeral(recording);
    const QString text = result->text().content();
    setState(TranscriptionState::completed(*result));
    setLastTranscription(text);
    if (settings_.copyTextOnRecordingStop())
        pasteClient_->paste(text);
    mediaController_.resume();
    log(LogLevel::Info, QStringLiteral("Transcription completed: %1 chars").arg(graphemeCount(text)));
    task->finish();
    runQueuedStart();
}

void TranscriptionCoordinator::abandon(const std::shared_ptr<Task>& task, const AudioRecording* recording)
{
    if (recording)
        deleteIfEphemeral(*recording);
    task->finish();
}

void TranscriptionCoordinator::deleteIfEphemeral(const AudioRecording& recording)
{
    if (handedOver_ && handedOver_->id() == recording.id())
        handedOver_.reset();
    if (settings_.ephemeralAudioForCloud())
        deleteEphemeralRecording(recording);
}

// Cancel and reset

QFuture<void> TranscriptionCoordinator::cancel()
{
    cancelTasks();
    const quint64 generation = ++generation_;
    pendingCancel_ = generation;
    cutOff_.reset();
    const QFuture<void> recorderCanceled = recorder_->cancelRecording();
    recorderCancel_ = recorderCanceled;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    whenEnded(recorderCanceled, this, [this, promise, generation](const QFuture<void>&) {
        // A start or reset that came meanwhile owns state and media now.
        if (generation == generation_) {
            pendingCancel_.reset();
            mediaController_.resume();
            setState(TranscriptionState::idle());
        }
        log(LogLevel::Notice, QStringLiteral("Transcription canceled"));
        promise->finish();
    });
    return promise->future();
}

void TranscriptionCoordinator::reset()
{
    const bool inProgress = state_.isInProgress();
    cutOff_.reset();
    setState(TranscriptionState::idle());
    setLastTranscription(QString());
    // The dictation under way is abandoned, its capture too: the microphone
    // never stays open behind an idle state.
    if (inProgress)
        recorderCancel_ = recorder_->cancelRecording();
    recorder_->reset();
    cancelTasks();
    ++generation_;
    if (inProgress)
        mediaController_.resume();
    log(LogLevel::Debug, QStringLiteral("Coordinator reset"));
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
