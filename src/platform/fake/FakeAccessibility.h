#pragma once

#include "platform/Accessibility.h"

namespace ondral::platform::fake {

// Accessibility trust as the test sets it; untrusted, for the reason it sets.
class FakeAccessibility final : public Accessibility {
public:
    Missing missing() const override { return trusted ? Missing::Nothing : untrustedFor; }
    bool trusted = true;
    Missing untrustedFor = Missing::XTest;
};

}  // namespace ondral::platform::fake
