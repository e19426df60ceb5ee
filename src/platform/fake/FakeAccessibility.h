#pragma once

#include "platform/Accessibility.h"

namespace ondral::platform::fake {

// Accessibility trust as the test sets it.
class FakeAccessibility final : public Accessibility {
public:
    bool isProcessTrusted() const override { return trusted; }
    bool trusted = true;
};

}  // namespace ondral::platform::fake
