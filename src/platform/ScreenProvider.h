#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

namespace ondral::platform {

// The screens of the desktop and where the pointer is, in the global
// coordinates top-level windows are placed in (logical pixels, y down).
class ScreenProvider {
public:
    virtual ~ScreenProvider() = default;

    // The full geometry of every screen (not the part left free by panels and
    // docks), the primary screen first.
    virtual QList<QRect> screenFrames() const = 0;
    // The part of each screen that windows may take (without panels and
    // docks), in the order of screenFrames().
    virtual QList<QRect> availableFrames() const = 0;
    // The pointer's position, or nothing where it cannot be read.
    virtual std::optional<QPoint> pointerPosition() const = 0;

    // The screens and pointer Qt reports for the running application.
    static const ScreenProvider& system();
};

class QtScreenProvider final : public ScreenProvider {
public:
    QList<QRect> screenFrames() const override;
    QList<QRect> availableFrames() const override;
    std::optional<QPoint> pointerPosition() const override;
};

}  // namespace ondral::platform
