/*
 * Works out where a top-level window opens. placeWindow() fits a requested size and corner into a
 * screen area, counting the window manager's frame. openingArea() picks, from a ScreenProvider,
 * which screen's free area to use. The two share no state, and openingArea() returns an area of
 * the kind placeWindow() takes.
 */
#include "platform/WindowPlacement.h"

#include "platform/ScreenProvider.h"

#include <algorithm>

namespace ondral::platform {

namespace {

// `start`, moved as little as it takes for `length` from it to lie within
// `from` and `from + room`; the start edge wins where both cannot.
int clampInto(int start, int length, int from, int room)
{
    // When the length fits in the room, start is pulled back by at most the overhang: with start
    // 1900, length 300, from 0 and room 1920 it gives max(0, min(1900, 1620)) = 1620. When the
    // length is longer than the room, max() returns from.
    return std::max(from, std::min(start, from + room - length));
}

}  // namespace

WindowPlacement placeWindow(const WindowRequest& request, const QRect& area, const QMargins& frame)
{
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    // For an area of 1920x1080 and kAssumedWindowFrame, room is 1900x1030, so a request of
    // 2000x900 becomes 1900x900. The 1x1 floor keeps the size valid even when the frame leaves no
    // room.
    const QSize size = request.size.boundedTo(room).expandedTo(QSize(1, 1));
    const QSize outer = size.grownBy(frame);
    QPoint corner;
    if (request.position)
        corner = *request.position;
    else if (request.centre)
        corner = *request.centre - QPoint(outer.width() / 2, outer.height() / 2);
    else
        corner = area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
    // Both axes are clamped with the framed size, so it is the frame's corner, not the client
    // area, that is kept inside the area.
    return {size, QPoint(clampInto(corner.x(), outer.width(), area.left(), area.width()),
                         clampInto(corner.y(), outer.height(), area.top(), area.height()))};
}

QRect openingArea(const ScreenProvider& screens, const std::optional<QRect>& near)
{
    const QList<QRect> frames = screens.screenFrames();
    const QList<QRect> areas = screens.availableFrames();
    // Falls back to the whole screen frame when availableFrames() lists fewer screens than
    // screenFrames().
    const auto areaOf = [&](qsizetype screen) { return screen < areas.size() ? areas[screen] : frames[screen]; };
    if (frames.isEmpty())
        return {};
    if (near) {
        qsizetype best = -1;
        qint64 bestShare = 0;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const QRect shared = frames[i].intersected(*near);
            const qint64 share = qint64(shared.width()) * shared.height();
            // The strict comparison keeps the earlier screen on a tie. A rectangle that touches no
            // screen leaves every share at 0 and best at -1.
            if (share > bestShare) {
                best = i;
                bestShare = share;
            }
        }
        if (best >= 0)
            return areaOf(best);
    }
    if (const auto pointer = screens.pointerPosition()) {
        // The first screen whose frame contains the pointer wins.
        for (qsizetype i = 0; i < frames.size(); ++i) {
            if (frames[i].contains(*pointer))
                return areaOf(i);
        }
    }
    // Reached without near and a pointer on a screen, or when neither picks one.
    return areaOf(0);
}

}  // namespace ondral::platform
