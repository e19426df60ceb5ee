#pragma once

#include "platform/ScreenProvider.h"

namespace ondral::platform::fake {

// Screens and a pointer the test lays out.
class FakeScreenProvider final : public ScreenProvider {
public:
    QList<QRect> screenFrames() const override { return screens; }
    std::optional<QPoint> pointerPosition() const override { return pointer; }

    QList<QRect> screens{QRect(0, 0, 1440, 900)};
    std::optional<QPoint> pointer{QPoint(720, 450)};
};

}  // namespace ondral::platform::fake
