#pragma once

#include "platform/SharedApplication.h"

#include <QStringList>

namespace ondral::platform::fake {

// Records every call, in order, in `calls` ("activate", "about", "terminate",
// "policy regular", "policy prohibited"); becomeActive() plays the desktop.
class FakeSharedApplication final : public SharedApplication {
public:
    ActivationPolicy activationPolicy() const override { return policy; }
    void setActivationPolicy(ActivationPolicy value) override
    {
        policy = value;
        calls << (value == ActivationPolicy::Regular ? QStringLiteral("policy regular")
                                                     : QStringLiteral("policy prohibited"));
    }
    void activate() override { calls << QStringLiteral("activate"); }
    void orderFrontAboutPanel() override { calls << QStringLiteral("about"); }
    void terminate() override { calls << QStringLiteral("terminate"); }

    void becomeActive() { emit didBecomeActive(); }

    ActivationPolicy policy = ActivationPolicy::Regular;
    QStringList calls;
};

}  // namespace ondral::platform::fake
