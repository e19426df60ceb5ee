/*
 * Reads Qt's screen list for QtScreenProvider. Both frame lists come from one helper that calls a
 * given QScreen geometry getter on each screen in turn, so the two lists keep the same order.
 */
#include "platform/ScreenProvider.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace ondral::platform {

const ScreenProvider& ScreenProvider::system()
{
    static const QtScreenProvider provider;
    return provider;
}

namespace {

QList<QRect> framesOfScreens(QRect (QScreen::*frame)() const)
{
    QList<QRect> frames;
    const QList<QScreen*> screens = QGuiApplication::screens();
    frames.reserve(screens.size());
    for (const QScreen* screen : screens)
        frames.append((screen->*frame)());
    return frames;
}

}  // namespace

QList<QRect> QtScreenProvider::screenFrames() const
{
    return framesOfScreens(&QScreen::geometry);
}

QList<QRect> QtScreenProvider::availableFrames() const
{
    return framesOfScreens(&QScreen::availableGeometry);
}

std::optional<QPoint> QtScreenProvider::pointerPosition() const
{
    // With no screens, no pointer position is reported, rather than whatever QCursor gives.
    if (QGuiApplication::screens().isEmpty())
        return std::nullopt;
    return QCursor::pos();
}

}  // namespace ondral::platform
