#pragma once

#include "platform/MicrophoneAccess.h"

namespace ondral::platform {

class AudioDeviceProvider;

// Plain Linux desktops have no per-application microphone permission: nothing
// is ever denied or restricted. Access counts as authorized while the sound
// server offers an input; without one (no server, no microphone) the answer
// is not determined, and soundServerAnswers() tells which of the two. A
// request prompts nobody and is always granted; an input that then fails to
// open is a failure to start recording, not a refused permission.
class PulseAudioMicrophoneAccess final : public MicrophoneAccess {
public:
    // `inputs` must outlive this.
    explicit PulseAudioMicrophoneAccess(const AudioDeviceProvider& inputs) : inputs_(inputs) {}

    MicrophoneAuthorization authorizationStatus() const override;
    QFuture<bool> requestAccess() override;
    bool soundServerAnswers() const override;

private:
    const AudioDeviceProvider& inputs_;
};

}  // namespace ondral::platform
