#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace ondral::platform {

class ScreenProvider;

// What a window asks for as it opens.
struct WindowRequest {
    QSize size;  // the size it is made for, without the window manager's frame
    // Where its frame's top-left corner was before (a kept place), if anywhere.
    std::optional<QPoint> position;
    // Otherwise the point it is centred on (its parent's centre); without one,
    // it is centred in the area.
    std::optional<QPoint> centre;
};

// Where a top-level window opens and how large it is.
struct WindowPlacement {
    QSize size;       // without the frame, as QWidget::resize() takes it
    QPoint position;  // of the frame's top-left corner, as QWidget::move() takes it

    bool operator==(const WindowPlacement&) const = default;
};

// The frame a window manager puts around a window is known only once the
// window is mapped; until then this much is assumed, the title bar above all
// (as Qt's own dialogs assume).
inline constexpr QMargins kAssumedWindowFrame{10, 40, 10, 10};

// The request brought inside `area` with its `frame`: the size bounded by the
// room the area leaves (below a designed minimum if it must), the frame moved
// as little as it takes to lie inside the area, so the title bar and every
// edge can be reached.
WindowPlacement placeWindow(const WindowRequest& request, const QRect& area, const QMargins& frame);

// The free area of the screen a window opens on: the screen holding most of
// `near` (a kept frame, or the parent window's) when it touches one, else the
// screen under the pointer, else the first. Null without screens.
QRect openingArea(const ScreenProvider& screens, const std::optional<QRect>& near = std::nullopt);

}  // namespace ondral::platform
