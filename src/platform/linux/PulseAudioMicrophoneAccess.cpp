/*
 * Decides microphone access from the device provider's inputs alone: the status follows whether
 * any input is offered, and every request is granted at once.
 */
#include "platform/linux/PulseAudioMicrophoneAccess.h"

#include "platform/AudioDeviceProvider.h"

namespace ondral::platform {

MicrophoneAuthorization PulseAudioMicrophoneAccess::authorizationStatus() const
{
    return inputs_.captureDevices().empty() ? MicrophoneAuthorization::NotDetermined : MicrophoneAuthorization::Authorized;
}

QFuture<bool> PulseAudioMicrophoneAccess::requestAccess()
{
    return QtFuture::makeReadyFuture(true);
}

bool PulseAudioMicrophoneAccess::soundServerAnswers() const
{
    return inputs_.soundServerAnswers();
}

}  // namespace ondral::platform
