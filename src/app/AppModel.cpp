#include "app/AppModel.h"

#include "audio/AudioDeviceManager.h"
#include "audio/Recorder.h"
#include "core/HTTPEndpoint.h"
#include "core/Logging.h"
#include "core/ServiceConfig.h"
#include "core/ShownText.h"
#include "dictation/CompositePostProcessor.h"
#include "dictation/MediaController.h"
#include "dictation/PasteClient.h"
#include "dictation/TranscriptionEngine.h"
#include "dictation/TranscriptionProviderConfig.h"
#include "onboarding/OnboardingViewModel.h"
#include "onboarding/PromptlessMicrophoneAccess.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>

namespace ondral {

AppModel::AppModel(AppServiceFactory& factory, QObject* parent) : QObject(parent)
{
    // The order is the one every dependent service expects to be built in.
    shortcutManager_ = &factory.shortcutManager();
    updateManager_ = factory.updateManager();
    settings_ = &factory.settings();
    audioDeviceManager_ = &factory.audioDeviceManager();
    std::shared_ptr<Recorder> recorder = factory.makeRecorder(*audioDeviceManager_, kSampleRate);
    std::shared_ptr<TranscriptionEngine> engine = makeTranscriptionEngine(factory);
    std::shared_ptr<PasteClient> paste = factory.makePasteClient(*settings_);
    auto postProcessor = std::make_shared<CompositePostProcessor>(
        std::vector<std::shared_ptr<TextPostProcessor>>{factory.makeVocabularyStep(*settings_)});
    presetManager_ = &factory.presetManager();
    mediaController_ = factory.makeMediaController(*settings_);
    transcription_ = std::make_unique<TranscriptionCoordinator>(
        std::move(recorder), std::move(engine), std::move(postProcessor), std::move(paste), *settings_,
        *mediaController_, *presetManager_, factory.presetServices());
    onboardingMicrophone_ = std::make_unique<PromptlessMicrophoneAccess>(audioDeviceManager_->microphoneAccess());
    onboardingViewModel_ = std::make_unique<OnboardingViewModel>(*settings_, *shortcutManager_, *onboardingMicrophone_);
}

AppModel::~AppModel()
{
    // The players hear the resume over the bus: without the wait, a process
    // that quits mid-dictation would end before they did.
    transcription_.reset();
    if (!mediaController_->isBusy())
        return;
    QEventLoop wait;
    connect(mediaController_.get(), &MediaController::idle, &wait, &QEventLoop::quit);
    QTimer::singleShot(kMediaResumeWait, &wait, &QEventLoop::quit);
    wait.exec();
    if (mediaController_->isBusy())
        AppLogger::log(LogLevel::Warning, LogCategory::App, QStringLiteral("Media players did not answer before quitting"));
}

std::shared_ptr<TranscriptionEngine> AppModel::makeTranscriptionEngine(AppServiceFactory& factory)
{
    const ServiceConfig& config = factory.serviceConfig();
    // A misconfigured build stops here, before it could send anything anywhere.
    const QString invalid = QStringLiteral("Invalid backend URL configuration: ");
    if (const std::optional<QString> malformed = config.malformedSupabaseURL())
        throw ConfigurationError(invalid + *malformed);
    const QString base = config.supabaseURL();
    const QString endpoint = base + TranscriptionProviderConfig::kTranscribePath;
    if (!isHttpURL(QUrl(endpoint, QUrl::StrictMode)))
        throw ConfigurationError(invalid + visiblyQuoted(endpoint));
    return factory.makeEngine(TranscriptionProviderConfig::standard(base));
}

void AppModel::setInitialized(bool value)
{
    if (std::exchange(isInitialized_, value) != value)
        emit isInitializedChanged();
}

void AppModel::setFirstLaunch(bool value)
{
    if (std::exchange(isFirstLaunch_, value) != value)
        emit isFirstLaunchChanged();
}

}  // namespace ondral
