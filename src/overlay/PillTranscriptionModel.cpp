#include "overlay/PillTranscriptionModel.h"

#include "core/AppSettings.h"
#include "overlay/TranscriptionService.h"
#include "shortcuts/ShortcutManager.h"

#include <QPointer>

namespace ondral {

PillTranscriptionModel::PillTranscriptionModel(const OverlayEnvironment& environment, QObject* parent)
    : QObject(parent), environment_(environment),
      // Still on screen after the close: the pill rests.
      hide_(environment.scheduler, environment.notifications, this, [this] { emit changed(); })
{
    connect(&environment_.transcription, &TranscriptionService::stateChanged, this,
            &PillTranscriptionModel::handleStateChange);
}

PillTranscriptionModel::~PillTranscriptionModel()
{
    cancelCollapse();
}

PillTranscriptionModel::Content PillTranscriptionModel::content() const
{
    if (showsDictation())
        return Content::Compact;
    return expanded_ ? Content::Expanded : Content::Collapsed;
}

// The compact view shows the dictation from its recording until it ends (the
// clock, the transcription under way), while the overlay goes after it
// completed (as it looked until then), and after it failed (with its retry).
bool PillTranscriptionModel::showsDictation() const
{
    const TranscriptionState& state = environment_.transcription.state();
    return state.isInProgress() || state.kind() == TranscriptionState::Kind::Failed ||
           (state.kind() == TranscriptionState::Kind::Completed && hide_.isPending());
}

void PillTranscriptionModel::setHovered(bool hovered)
{
    const bool changedHover = hovered_ != hovered;
    hovered_ = hovered;
    cancelCollapse();
    if (hovered) {
        if (!expanded_ && !showsDictation())
            setExpanded(true, Motion::Hover);
    } else if (expanded_ && !showsDictation()) {
        collapse_ = environment_.scheduler.after(kCollapseDelay, [self = QPointer<PillTranscriptionModel>(this)] {
            if (!self)
                return;
            self->collapse_.reset();
            self->setExpanded(false, Motion::Hover);
        });
    }
    if (changedHover)
        emit changed();
}

void PillTranscriptionModel::startRecording()
{
    setExpanded(false, Motion::Immediate);
    static_cast<void>(environment_.transcription.startRecording());  // a failure shows in the state
}

void PillTranscriptionModel::disappear()
{
    cancelCollapse();
    hide_.cancel();
}

void PillTranscriptionModel::handleStateChange()
{
    const TranscriptionState& now = environment_.transcription.state();
    const bool recording = now.kind() == TranscriptionState::Kind::Recording;
    environment_.shortcuts.setRecordingShortcutActive(recording);
    hovered_ = false;
    // Before anything is told: the compact view stays while the overlay goes.
    const bool staysVisible = environment_.settings.compactWindowAlwaysVisible();
    hide_.follow(now, staysVisible);
    if (now.kind() == TranscriptionState::Kind::Completed && !staysVisible)
        hide_.schedule(kHideAfterCompleted);
    if (!recording) {
        cancelCollapse();
        setExpanded(false, Motion::StateChange);
    }
    emit changed();
}

void PillTranscriptionModel::setExpanded(bool expanded, Motion motion)
{
    if (expanded_ == expanded)
        return;
    expanded_ = expanded;
    emit expandedChanged(expanded, motion);
    emit changed();
}

void PillTranscriptionModel::cancelCollapse()
{
    if (collapse_) {
        collapse_->cancel();
        collapse_.reset();
    }
}

}  // namespace ondral
