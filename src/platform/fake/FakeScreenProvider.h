#pragma once

#include "platform/ScreenProvider.h"

namespace ondral::platform::fake {

// Screens and a pointer the test lays out. Without `available` areas the
// screens are free up to their edges.
class FakeScreenProvider final : public ScreenProvider {
public:
    QList<QRect> screenFrames() const override { return screens; }
    QList<QRect> availableFrames() const override { return available.isEmpty() ? screens : available; }
    std::optional<QPoint> pointerPosition() const override { return pointer; }

    QList<QRect> screens{QRect(0, 0, 1440, 900)};
    QList<QRect> available;
    std::optional<QPoint> pointer{QPoint(720, 450)};
};

}  // namespace ondral::platform::fake
