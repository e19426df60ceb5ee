#pragma once

#include "platform/MicrophoneAccess.h"

#include <QPromise>

#include <memory>
#include <optional>

namespace ondral::platform::fake {

// A microphone permission in whatever state the test sets. A request resolves
// at once with `grantRequests`, or stays open until answer() when
// `holdRequests` is set (the user looking at the prompt).
class FakeMicrophoneAccess final : public MicrophoneAccess {
public:
    MicrophoneAuthorization authorizationStatus() const override
    {
        ++statusReads;
        return status;
    }

    QFuture<bool> requestAccess() override
    {
        ++requests;
        if (!holdRequests)
            return QtFuture::makeReadyFuture(grantRequests);
        pending_ = std::make_shared<QPromise<bool>>();
        pending_->start();
        return pending_->future();
    }

    bool soundServerAnswers() const override { return serverAnswers; }

    void answer(bool granted)
    {
        if (!pending_)
            return;
        pending_->addResult(granted);
        pending_->finish();
        pending_.reset();
    }

    MicrophoneAuthorization status = MicrophoneAuthorization::Authorized;
    bool grantRequests = true;
    bool holdRequests = false;
    bool serverAnswers = true;
    mutable int statusReads = 0;
    int requests = 0;

private:
    std::shared_ptr<QPromise<bool>> pending_;
};

}  // namespace ondral::platform::fake
