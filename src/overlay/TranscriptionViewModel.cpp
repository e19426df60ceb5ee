/*
 * Holds what the overlay views share: level sampling, the close request and the kind of state they
 * display. On each state change the hide request first follows the new state, then the subclass
 * reacts, then the shown kind is updated and changed is emitted. appear starts sampling; disappear
 * stops it and also withdraws a pending close.
 */
#include "overlay/TranscriptionViewModel.h"

#include "audio/AudioRecorder.h"
#include "core/AppSettings.h"
#include "overlay/RecordingClock.h"
#include "overlay/TranscriptionService.h"

namespace ondral {

TranscriptionViewModel::TranscriptionViewModel(const OverlayEnvironment& environment, int levelCount, QObject* parent)
    : QObject(parent), environment_(environment), levels_(levelCount, environment.transcription, environment.scheduler),
      hide_(environment.scheduler, environment.notifications, this,
            [this] {
                // Still on screen after the close: the dictation as it is.
                shownKind_ = state().kind();
                emit changed();
            }),
      shownKind_(environment.transcription.state().kind())
{
    connect(&environment_.transcription, &TranscriptionService::stateChanged, this, [this] {
        hide_.follow(state(), environment_.settings.compactWindowAlwaysVisible());
        handleStateChange();
        // While a close is pending, a Completed state is not shown, so the last frames keep the
        // recording or processing look. The hide request's callback catches shownKind_ up if the
        // view is still on screen after the close.
        if (state().kind() != TranscriptionState::Kind::Completed || !hide_.isPending())
            shownKind_ = state().kind();
        emit changed();
    });
    connect(&environment_.transcription, &TranscriptionService::recordingStartTimeChanged, this,
            &TranscriptionViewModel::changed);
    connect(&levels_, &LevelSampler::levelsChanged, this, &TranscriptionViewModel::levelsChanged);
}

TranscriptionViewModel::~TranscriptionViewModel() = default;

void TranscriptionViewModel::appear()
{
    levels_.start();
}

void TranscriptionViewModel::disappear()
{
    levels_.stop();
    hide_.cancel();
}

const TranscriptionState& TranscriptionViewModel::state() const
{
    return environment_.transcription.state();
}

bool TranscriptionViewModel::isRecording() const
{
    return shownKind_ == TranscriptionState::Kind::Recording;
}

bool TranscriptionViewModel::isProcessing() const
{
    return shownKind_ == TranscriptionState::Kind::Processing || shownKind_ == TranscriptionState::Kind::Transcribing;
}

std::optional<QDateTime> TranscriptionViewModel::recordingStartTime() const
{
    return environment_.transcription.recordingStartTime();
}

std::optional<QString> TranscriptionViewModel::clockLabel() const
{
    // A recording with no start time yet means the microphone has not delivered, so the clock
    // reads Starting….
    if (isRecording() && !recordingStartTime())
        return kStartingLabel;
    if (!isProcessing())
        return std::nullopt;
    if (environment_.transcription.reachedLengthLimit())
        return QStringLiteral("%1 limit · Transcribing…").arg(RecordingClock::timeText(AudioRecorder::kMaximumDuration));
    return kTranscribingLabel;
}

}  // namespace ondral
