#pragma once

#include "platform/ScreenProvider.h"

#include <QPoint>
#include <QSize>

#include <optional>

class QWidget;

namespace SettingsKitUI {

// Sizes and places the top-level `window` as it opens, inside the free area
// of the screen it opens on (the one its kept place or its parent window is
// on, else the one under the pointer): `designed` as far as that area
// allows, its frame (title bar included) inside the area, at `kept` moved in
// where it must, else centred over its parent window or on the screen. A
// minimum size the area cannot hold gives way, and a window of a fixed size
// is fixed at the size it gets; its content scrolls where it is then smaller
// than the content needs. Until the window is mapped its frame is assumed;
// a frame that then sticks out of the area is brought in once it is known.
void fitToScreen(QWidget& window, QSize designed, std::optional<QPoint> kept = std::nullopt,
                 const ondral::platform::ScreenProvider& screens = ondral::platform::ScreenProvider::system());

}  // namespace SettingsKitUI
