#pragma once

#include "platform/Accessibility.h"

namespace ondral::platform {

// Trusted when Qt runs on an X11 display that offers XTEST.
class X11Accessibility final : public Accessibility {
public:
    bool isProcessTrusted() const override;
};

}  // namespace ondral::platform
