#include "app/AppModel.h"

#include "app/DictationNotices.h"

#include "audio/AudioDeviceManager.h"
#include "audio/Recorder.h"
#include "core/EventLoopWait.h"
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
#include "platform/Scheduler.h"
#include "platform/UserNotificationCenter.h"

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
    paste_ = factory.makePasteClient(*settings_);
    auto postProcessor = std::make_shared<CompositePostProcessor>(
        std::vector<std::shared_ptr<TextPostProcessor>>{factory.makeVocabularyStep(*settings_)});
    presetManager_ = &factory.presetManager();
    mediaController_ = factory.makeMediaController(*settings_);
    transcription_ = std::make_unique<TranscriptionCoordinator>(
        std::move(recorder), std::move(engine), std::move(postProcessor), paste_, *settings_,
        *mediaController_, *presetManager_, factory.presetServices(), platform::Scheduler::main());
    userNotifications_ = &factory.userNotifications();
    onboardingMicrophone_ = std::make_unique<PromptlessMicrophoneAccess>(audioDeviceManager_->microphoneAccess());
    onboardingViewModel_ = std::make_unique<OnboardingViewModel>(*settings_, *shortcutManager_, *onboardingMicrophone_);
}

AppModel::~AppModel()
{
    // A notification's response reaches this process alone, if any: from
    // here on none is offered or answered, and those on screen offer theirs no more.
    const QFuture<void> actionsWithdrawn = userNotifications_->withdrawActions();
    const QFuture<TranscriptionCoordinator::Unfinished> unfinished = transcription_->finishBeforeQuit();
    runEventLoopUntilEnded(QFuture<void>(unfinished), kUnfinishedWait);
    transcription_.reset();
    if (unfinished.isFinished() && unfinished.resultCount() > 0 && unfinished.result().dictations > 0) {
        const QFuture<void> told = userNotifications_->add(DictationNotices::unfinishedAtQuit(unfinished.result()));
        runEventLoopUntilEnded(told, kUnfinishedWait);
    }
    runEventLoopUntilEnded(actionsWithdrawn, kUnfinishedWait);
    if (!actionsWithdrawn.isFinished())
        AppLogger::log(LogLevel::Warning, LogCategory::App,
                       QStringLiteral("The notification server did not take the notices without their actions "
                                      "before quitting"));
    // A text that has come back is pasted before the process ends: the window
    // in front asks this process for it. One not pasted in time is shown.
    const QFuture<void> pasted = paste_->finishBeforeQuit(kPasteWait);
    runEventLoopUntilEnded(pasted, kPasteWait + kUnfinishedWait);
    if (!pasted.isFinished())
        AppLogger::log(LogLevel::Warning, LogCategory::App,
                       QStringLiteral("The notification server did not take what the pastes had to tell before "
                                      "quitting"));
    // The players hear the resume over the bus: without the wait, a process
    // that quits mid-dictation would end before they did.
    if (!mediaController_->isBusy())
        return;
    runEventLoopUntilEnded(QtFuture::connect(mediaController_.get(), &MediaController::idle), kMediaResumeWait);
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
