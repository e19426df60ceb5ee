#pragma once

#include "platform/MicrophoneAccess.h"

namespace ondral::platform {

// Plain Linux desktops have no per-application microphone permission: nothing
// is ever denied or restricted. Access counts as authorized when the system has
// an input that can deliver the recording format; without one (no audio
// server, no microphone) the answer is not determined. A request prompts
// nobody and is always granted; an input that then fails to open is a failure
// to start recording, not a refused permission.
class QtMicrophoneAccess final : public MicrophoneAccess {
public:
    MicrophoneAuthorization authorizationStatus() const override;
    QFuture<bool> requestAccess() override;
};

}  // namespace ondral::platform
