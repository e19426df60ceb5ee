#pragma once

#include "platform/MicrophoneAccess.h"

namespace ondral {

// The microphone permission as the onboarding reads it on a desktop that
// never asks the user (Linux). There the status is authorised when an input
// can be opened and undetermined when none can; no prompt would change
// that, only the sound settings can. So an undetermined status reads as
// denied here, and the flow shows how to set up a microphone instead of
// asking for a permission nobody grants. A request answers whether access
// is authorised now.
class PromptlessMicrophoneAccess final : public platform::MicrophoneAccess {
public:
    explicit PromptlessMicrophoneAccess(platform::MicrophoneAccess& system) : system_(system) {}

    platform::MicrophoneAuthorization authorizationStatus() const override
    {
        const platform::MicrophoneAuthorization status = system_.authorizationStatus();
        return status == platform::MicrophoneAuthorization::NotDetermined ? platform::MicrophoneAuthorization::Denied
                                                                          : status;
    }

    QFuture<bool> requestAccess() override
    {
        return QtFuture::makeReadyFuture(authorizationStatus() == platform::MicrophoneAuthorization::Authorized);
    }

    bool soundServerAnswers() const override { return system_.soundServerAnswers(); }

private:
    platform::MicrophoneAccess& system_;
};

}  // namespace ondral
