/*
 * Adapts the dictation coordinator and its recorder to the interface the overlay views use. The
 * constructor re-emits the coordinator's state signal and the recorder's start-time signal as the
 * service's own, so views listen only to this object. Every query and operation passes straight to
 * the coordinator or the recorder, except retry, which chooses between retranscribing and a new
 * recording.
 */
#include "overlay/TranscriptionService.h"

#include "audio/Recorder.h"
#include "dictation/TranscriptionCoordinator.h"

namespace ondral {

CoordinatorTranscriptionService::CoordinatorTranscriptionService(TranscriptionCoordinator& coordinator, QObject* parent)
    : TranscriptionService(parent), coordinator_(coordinator)
{
    connect(&coordinator_, &TranscriptionCoordinator::stateChanged, this, &TranscriptionService::stateChanged);
    connect(&coordinator_.recorder(), &Recorder::recordingStartTimeChanged, this,
            &TranscriptionService::recordingStartTimeChanged);
}

const TranscriptionState& CoordinatorTranscriptionService::state() const
{
    return coordinator_.state();
}

float CoordinatorTranscriptionService::audioLevel() const
{
    return coordinator_.recorder().audioLevel();
}

std::optional<QDateTime> CoordinatorTranscriptionService::recordingStartTime() const
{
    return coordinator_.recorder().recordingStartTime();
}

bool CoordinatorTranscriptionService::reachedLengthLimit() const
{
    // Only a LengthLimit cut-off counts; any other cut-off, or none, gives false.
    return coordinator_.cutOff() == TranscriptionCoordinator::CutOff::LengthLimit;
}

QFuture<void> CoordinatorTranscriptionService::startRecording()
{
    return coordinator_.startRecording();
}

QFuture<void> CoordinatorTranscriptionService::stopRecording()
{
    return coordinator_.stopRecording();
}

QFuture<void> CoordinatorTranscriptionService::cancel()
{
    return coordinator_.cancel();
}

void CoordinatorTranscriptionService::reset()
{
    coordinator_.reset();
}

QFuture<void> CoordinatorTranscriptionService::retry()
{
    // A recording the service cannot take (refused as too large) is not
    // offered, however long it stays on disk: a new one is recorded instead.
    if (const std::optional<AudioRecording> kept = coordinator_.keptRecording())
        return coordinator_.retranscribe(*kept);
    // The reset comes before the new start, so the new recording begins from a reset coordinator
    // and not from the failed dictation.
    coordinator_.reset();
    return coordinator_.startRecording();
}

}  // namespace ondral
