#pragma once

#include "platform/KeyEventPoster.h"

namespace ondral::platform {

// Key strokes through the XTEST extension of Qt's X11 display.
class XTestKeyEventPoster final : public KeyEventPoster {
public:
    bool postKeyStroke(Qt::Key key, Qt::KeyboardModifiers modifiers) override;
    bool anyKeyHeld() const override;
};

}  // namespace ondral::platform
