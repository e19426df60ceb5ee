#pragma once

#include "platform/Accessibility.h"

using Display = struct _XDisplay;

namespace ondral::platform {

// Trusted when Qt runs on an X11 display that offers XTEST.
class X11Accessibility final : public Accessibility {
public:
    Missing missing() const override;

    // What `display` lacks; without a display, whether the session is a
    // Wayland one, as the session's environment says.
    static Missing missingOn(Display* display);
};

}  // namespace ondral::platform
