#include "overlay/HUDTranscriptionModel.h"

#include "audio/AudioRecorderError.h"
#include "core/FutureWatch.h"
#include "overlay/TranscriptionService.h"
#include "platform/FrontApplication.h"

namespace ondral {

namespace {

// The card has room for a few short lines: a long description would be cut
// before its point.
QString shortErrorDescription(const TranscriptionState& failed)
{
    try {
        std::rethrow_exception(failed.error());
    } catch (const AudioRecorderError& e) {
        return e.shortDescription();
    } catch (...) {
        return failed.errorDescription();
    }
}

}  // namespace

HUDTranscriptionModel::HUDTranscriptionModel(const OverlayEnvironment& environment, QObject* parent)
    : TranscriptionViewModel(environment, kLevelCount, parent)
{
    connect(&environment_.frontApplication, &platform::FrontApplicationProvider::frontApplicationChanged, this,
            &HUDTranscriptionModel::refreshFrontApplication);
}

HUDTranscriptionModel::~HUDTranscriptionModel() = default;

void HUDTranscriptionModel::appear()
{
    refreshFrontApplication();
    TranscriptionViewModel::appear();
}

HUDTranscriptionModel::LevelLine HUDTranscriptionModel::levelLine() const
{
    return state().kind() == TranscriptionState::Kind::Failed ? LevelLine::Error : LevelLine::Waveform;
}

QString HUDTranscriptionModel::errorText() const
{
    return levelLine() == LevelLine::Error ? shortErrorDescription(state()) : QString();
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
    // Dictations recorded before the cancelled one may still be transcribed:
    // the overlay then shows them until the last text is there, as after a stop.
    whenEnded(environment_.transcription.cancel(), this, [this](const QFuture<void>&) {
        if (!state().isInProgress())
            hide_.schedule(std::chrono::milliseconds::zero());
    });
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
    if (state().kind() == TranscriptionState::Kind::Completed)
        hide_.schedule(kHideAfterCompleted);
    else if (state().kind() == TranscriptionState::Kind::Failed)
        hide_.schedule(kHideAfterFailed);
}

}  // namespace ondral
