/*
 * Carries one recording through engine transcription, optional post-processing and a built-in
 * preset rewrite, then removes control characters before the run finishes. run creates a shared
 * Run for each recording. Each continuation captures shared_from_this, so the Run stays alive
 * until its last step's callback ends. Each callback first checks for cancellation and finishes
 * without going on. Only the engine step and the final empty-text check can fail a run.
 * Post-processing and preset failures are logged, the preset's is also signalled, and the earlier
 * result moves on. All runs share the pipeline's engine, settings, preset manager and services
 * through a reference to the pipeline.
 */
#include "dictation/TranscriptionPipeline.h"

#include "core/AppSettings.h"
#include "core/HTTPClient.h"
#include "core/HTTPError.h"
#include "core/Logging.h"
#include "core/NumberText.h"
#include "core/ServiceConfig.h"
#include "core/ShownText.h"
#include "dictation/DictationTask.h"
#include "dictation/PresetManager.h"
#include "dictation/PresetProcessor.h"
#include "dictation/TextPostProcessor.h"
#include "dictation/TranscriptionEngine.h"
#include "dictation/TranscriptionEngineError.h"
#include "platform/Clock.h"

namespace ondral {

namespace {

void log(LogLevel level, const QString& message)
{
    // Every message from this file goes to the Transcription category.
    AppLogger::log(level, LogCategory::Transcription, message);
}

// A stand-in for a step cancelled without an error of its own.
std::exception_ptr canceledTransfer()
{
    // Each call makes a new exception object, so concurrent runs never share one.
    return std::make_exception_ptr(URLLoadingError(URLLoadingError::Code::Cancelled));
}

// The result with a new text and identifier; everything else comes from the
// old result, the metadata derived from it as the engine derives it.
TranscriptionResult withText(const TranscriptionResult& old, QUuid id, TranscriptionText text)
{
    // Only the identifier and text change. Language, model, duration, segments, recording id and
    // creation time carry over. Callers pick the id: post-processing passes a fresh UUID, while
    // the preset and plain-text steps keep the old one.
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
    // When nothing was removed, the original result, with its id and untrimmed text, is returned
    // as it is.
    if (text == received)
        return result;
    // The ends are trimmed as the engine trims what it receives.
    const QString trimmed = text.trimmed();
    // For example, a reply made only of control characters and spaces trims to empty; complete
    // then fails the run with TranscriptionTextError::empty.
    if (trimmed.isEmpty())
        return std::nullopt;
    return withText(result, result.id(), TranscriptionText::unchecked(trimmed));
}

}  // namespace

TranscriptionPipeline::PresetServices TranscriptionPipeline::PresetServices::standard()
{
    return {&HTTPClient::defaultClient, ServiceConfig::standard(), platform::Clock::system()};
}

// One recording on its way to text; it keeps itself alive through the
// continuations of its steps.
class TranscriptionPipeline::Run : public std::enable_shared_from_this<Run> {
public:
    using Task = DictationTask<TranscriptionResult>;

    explicit Run(TranscriptionPipeline& pipeline) : pipeline_(pipeline) { }

    QFuture<TranscriptionResult> start(const AudioRecording& recording)
    {
        // The language hint is read once, when the run starts, so a settings change mid-run does
        // not affect it.
        task_.await(&pipeline_, pipeline_.engine_->transcribe(recording, pipeline_.settings_.languageHint()),
                    Task::StepOnCancel::Cancel, [self = shared_from_this()](const QFuture<TranscriptionResult>& done) {
                        self->transcribed(done);
                    });
        // This is the task's future, not the engine's, so it finishes only after the last step.
        return task_.future();
    }

private:
    void transcribed(const QFuture<TranscriptionResult>& done)
    {
        // Even if the engine delivered a result, a cancelled run finishes without a value and
        // starts no further step.
        if (task_.isCanceled())
            return task_.finish();
        std::optional<TranscriptionResult> result;
        try {
            // An engine error is passed to fail unchanged. A cancelled engine step without an
            // error of its own fails as a network TranscriptionEngineError wrapping a cancelled
            // transfer.
            result = valueOf(done, std::make_exception_ptr(TranscriptionEngineError::network(canceledTransfer())));
        } catch (...) {
            return task_.fail(std::current_exception());
        }
        log(LogLevel::Info, QStringLiteral("Engine transcribed: model=") + result->modelUsed());
        applyPostProcessing(*result);
    }

    // The text steps: neither fails the run; a failing step keeps the text it was given.

    void applyPostProcessing(const TranscriptionResult& result)
    {
        // With no post-processor, the engine's result goes straight to the preset step.
        if (!pipeline_.postProcessor_)
            return applyPreset(result);
        // result is captured by value so the continuation still has it after this call returns.
        task_.await(&pipeline_, pipeline_.postProcessor_->process(result.text().content()), Task::StepOnCancel::Cancel,
                    [self = shared_from_this(), result](const QFuture<QString>& processed) {
                        if (self->task_.isCanceled())
                            return self->task_.finish();
                        std::optional<TranscriptionResult> corrected;
                        try {
                            // The step's text is taken as it comes.
                            const QString text = valueOf(processed, canceledTransfer());
                            // A fresh UUID marks the corrected text as a new result; the text is
                            // neither trimmed nor checked here.
                            corrected = withText(result, QUuid::createUuid(), TranscriptionText::unchecked(text));
                        } catch (...) {
                            // A failure here is only logged as a warning, with no signal, unlike
                            // the preset step.
                            log(LogLevel::Warning, QStringLiteral("Post-processing failed: ") +
                                                       logDescription(std::current_exception()));
                        }
                        // On failure the engine's result continues unchanged.
                        self->applyPreset(corrected.value_or(result));
                    });
    }

    void applyPreset(const TranscriptionResult& result)
    {
        // A selected custom preset is only reported; the built-in preset returned by
        // builtInPresetToApply still runs after it.
        if (const OptionalCustomPreset& custom = pipeline_.presetManager_.selectedCustomPreset())
            emit pipeline_.customPresetNotApplied(custom->name);
        const TranscriptionPreset preset = pipeline_.presetManager_.builtInPresetToApply();
        const bool grammar = pipeline_.settings_.grammarCorrectionEnabled();
        // Raw with grammar off skips the backend entirely; Raw with grammar on still calls the
        // processor.
        if (preset == TranscriptionPreset::Raw && !grammar)
            return complete(result);
        const PresetServices& services = pipeline_.presetServices_;
        // Each rewrite gets a new processor and client. The processor is captured in the
        // continuation so it outlives its own future.
        auto processor = std::make_shared<PresetProcessor>(services.makeHTTPClient(), services.config, services.clock);
        task_.await(&pipeline_, processor->process(result.text().content(), preset, grammar), Task::StepOnCancel::Cancel,
                    [self = shared_from_this(), result, preset, processor](const QFuture<ProcessedTranscription>& done) {
                        if (self->task_.isCanceled())
                            return self->task_.finish();
                        self->presetApplied(result, preset, done);
                    });
    }

    void presetApplied(const TranscriptionResult& result, TranscriptionPreset preset,
                       const QFuture<ProcessedTranscription>& done)
    {
        std::optional<TranscriptionResult> rewritten;
        try {
            const ProcessedTranscription processed = valueOf(done, canceledTransfer());
            // The old id is kept. Because the TranscriptionText constructor runs inside the try,
            // anything it throws is treated as a preset failure.
            rewritten = withText(result, result.id(), TranscriptionText(processed.processedText));
            log(LogLevel::Info, QStringLiteral("Preset processing complete: preset=%1, time=%2s")
                                    .arg(rawValue(preset), shortestDecimalText(processed.processingTime)));
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            log(LogLevel::Error, QStringLiteral("Preset processing failed: ") + logDescription(error));
            // With no preset of its own the step corrects the grammar alone, and says so when it fails.
            emit pipeline_.presetNotApplied(preset == TranscriptionPreset::Raw ? TranscriptionPreset::Grammar : preset,
                                            errorDescription(error));
        }
        // On failure the text from before the preset step is used.
        complete(rewritten.value_or(result));
    }

    void complete(const TranscriptionResult& received)
    {
        // Control characters are removed after all rewrites, so no step can reintroduce them.
        if (const std::optional<TranscriptionResult> result = asPlainText(received))
            return task_.finish(*result);
        task_.fail(std::make_exception_ptr(TranscriptionTextError::empty()));
    }

    TranscriptionPipeline& pipeline_;
    Task task_;
};

TranscriptionPipeline::TranscriptionPipeline(std::shared_ptr<TranscriptionEngine> engine,
                                             std::shared_ptr<TextPostProcessor> postProcessor, AppSettings& settings,
                                             PresetManager& presetManager, PresetServices presetServices,
                                             QObject* parent)
    : QObject(parent),
      engine_(std::move(engine)),
      postProcessor_(std::move(postProcessor)),
      settings_(settings),
      presetManager_(presetManager),
      presetServices_(std::move(presetServices))
{
}

QFuture<TranscriptionResult> TranscriptionPipeline::run(const AudioRecording& recording)
{
    // The Run is owned only by the shared pointers its pending continuation holds; this temporary
    // is released when start returns.
    return std::make_shared<Run>(*this)->start(recording);
}

}  // namespace ondral
