#include "overlay/HUDTranscriptionModel.h"

#include "core/FutureWatch.h"
#include "overlay/TranscriptionService.h"
#include "platform/FrontApplication.h"

namespace ondral {

HUDTranscriptionModel::HUDTranscriptionModel(const OverlayEnvironment& environment, QObject* parent)
    : QObject(parent), environment_(environment),
      levels_(kLevelCount, environment.transcription, environment.scheduler),
      hide_(environment.scheduler, environment.notifications)
{
    connect(&environment_.transcription, &TranscriptionService::stateChanged, this,
            &HUDTranscriptionModel::handleStateChange);
    connect(&environment_.transcription, &TranscriptionService::recordingStartTimeChanged, this,
            &HUDTranscriptionModel::changed);
    connect(&environment_.frontApplication, &platform::FrontApplicationProvider::frontApplicationChanged, this,
            &HUDTranscriptionModel::refreshFrontApplication);
    connect(&levels_, &LevelSampler::levelsChanged, this, &HUDTranscriptionModel::levelsChanged);
}

HUDTranscriptionModel::~HUDTranscriptionModel() = default;

void HUDTranscriptionModel::appear()
{
    refreshFrontApplication();
    levels_.start();
}

void HUDTranscriptionModel::disappear()
{
    levels_.stop();
    hide_.cancel();
}

const TranscriptionState& HUDTranscriptionModel::state() const
{
    return environment_.transcription.state();
}

HUDTranscriptionModel::LevelLine HUDTranscriptionModel::levelLine() const
{
    return state().kind() == TranscriptionState::Kind::Failed ? LevelLine::Error : LevelLine::Waveform;
}

QString HUDTranscriptionModel::errorText() const
{
    return levelLine() == LevelLine::Error ? state().errorDescription() : QString();
}

bool HUDTranscriptionModel::isRecording() const
{
    return state().kind() == TranscriptionState::Kind::Recording;
}

bool HUDTranscriptionModel::isProcessing() const
{
    const auto kind = state().kind();
    return kind == TranscriptionState::Kind::Processing || kind == TranscriptionState::Kind::Transcribing;
}

std::optional<QDateTime> HUDTranscriptionModel::recordingStartTime() const
{
    return environment_.transcription.recordingStartTime();
}

QString HUDTranscriptionModel::appName() const
{
    return appName_.isEmpty() ? kPlaceholderAppName : appName_;
}

void HUDTranscriptionModel::setHovered(bool hovered)
{
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    emit hoveredChanged(hovered);
}

void HUDTranscriptionModel::cancel()
{
    whenEnded(environment_.transcription.cancel(), this,
              [this](const QFuture<void>&) { hide_.schedule(std::chrono::milliseconds::zero()); });
}

void HUDTranscriptionModel::stop()
{
    // The state shows how the dictation ends; a refused stop changes nothing.
    static_cast<void>(environment_.transcription.stopRecording());
}

void HUDTranscriptionModel::refreshFrontApplication()
{
    // Nothing known leaves the last application in place.
    const std::optional<platform::FrontApplication> front = environment_.frontApplication.frontmostApplication();
    if (!front || (front->name == appName_ && front->icon == appIcon_))
        return;
    appName_ = front->name;
    appIcon_ = front->icon;
    emit changed();
}

void HUDTranscriptionModel::handleStateChange()
{
    switch (state().kind()) {
    case TranscriptionState::Kind::Completed:
        hide_.schedule(kHideAfterCompleted);
        break;
    case TranscriptionState::Kind::Failed:
        hide_.schedule(kHideAfterFailed);
        break;
    case TranscriptionState::Kind::Recording:
    case TranscriptionState::Kind::Processing:
    case TranscriptionState::Kind::Transcribing:
        // A new dictation: the close asked for by the last one no longer applies.
        hide_.cancel();
        break;
    case TranscriptionState::Kind::Idle:
        break;
    }
    emit changed();
}

}  // namespace ondral
