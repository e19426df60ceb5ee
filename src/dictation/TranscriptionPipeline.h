#pragma once

#include "audio/AudioRecording.h"
#include "dictation/TranscriptionPreset.h"
#include "dictation/TranscriptionResult.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace ondral::platform {
class Clock;
}

namespace ondral {

class AppSettings;
class HTTPClientProtocol;
class PresetManager;
class ServiceConfig;
class TextPostProcessor;
class TranscriptionEngine;

// The road of one recording to the text that is pasted: the engine in the
// chosen language, post-processing, and the selected built-in preset with
// grammar correction when it is on. The steps after the engine never fail
// it: a failing step keeps the text it was given. Runs are independent of
// each other and may overlap. Main thread only.
class TranscriptionPipeline : public QObject {
    Q_OBJECT
public:
    // How the preset step reaches the backend: a new HTTP client for every
    // rewrite, the backend configuration and the clock that times it.
    struct PresetServices {
        std::function<std::shared_ptr<HTTPClientProtocol>()> makeHTTPClient;
        const ServiceConfig& config;
        const platform::Clock& clock;

        // New default HTTP clients, the application's configuration, the system clock.
        static PresetServices standard();
    };

    // `postProcessor` may be null: no post-processing.
    TranscriptionPipeline(std::shared_ptr<TranscriptionEngine> engine, std::shared_ptr<TextPostProcessor> postProcessor,
                          AppSettings& settings, PresetManager& presetManager, PresetServices presetServices,
                          QObject* parent = nullptr);

    // The text of `recording`, as a result with nothing but text to publish
    // and paste. Fails with the engine's own error, or with
    // TranscriptionTextError::empty when no text is left. Cancelling the
    // future cancels the step under way; nothing more is done then.
    QFuture<TranscriptionResult> run(const AudioRecording& recording);

signals:
    // The selected preset (Grammar when only the grammar was to be
    // corrected) could not rewrite the text, for `reason`; the run goes on
    // with the text it had.
    void presetNotApplied(ondral::TranscriptionPreset preset, const QString& reason);
    // The text reached the preset step with the custom preset `name`
    // selected, whose instructions nothing applies yet; once per run.
    void customPresetNotApplied(const QString& name);

private:
    class Run;

    const std::shared_ptr<TranscriptionEngine> engine_;
    const std::shared_ptr<TextPostProcessor> postProcessor_;
    AppSettings& settings_;
    PresetManager& presetManager_;
    const PresetServices presetServices_;
};

}  // namespace ondral
