#include "platform/Popups.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace ondral::platform {

bool anyPopupOpen()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWindow* window) { return window->isVisible() && window->type() == Qt::Popup; });
}

}  // namespace ondral::platform
