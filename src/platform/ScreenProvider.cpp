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

QList<QRect> QtScreenProvider::screenFrames() const
{
    QList<QRect> frames;
    const QList<QScreen*> screens = QGuiApplication::screens();
    frames.reserve(screens.size());
    for (const QScreen* screen : screens)
        frames.append(screen->geometry());
    return frames;
}

std::optional<QPoint> QtScreenProvider::pointerPosition() const
{
    if (QGuiApplication::screens().isEmpty())
        return std::nullopt;
    return QCursor::pos();
}

}  // namespace ondral::platform
