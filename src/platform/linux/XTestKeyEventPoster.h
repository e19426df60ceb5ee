#pragma once

#include "platform/Accessibility.h"
#include "platform/KeyEventPoster.h"

namespace ondral::platform {

// Key strokes through the XTEST extension of Qt's X11 display.
class XTestKeyEventPoster final : public KeyEventPoster {
public:
    bool postKeyStroke(Qt::Key key, Qt::KeyboardModifiers modifiers) override;
};

// Trusted when Qt runs on an X11 display that offers XTEST.
class X11Accessibility final : public Accessibility {
public:
    bool isProcessTrusted() const override;
};

}  // namespace ondral::platform
