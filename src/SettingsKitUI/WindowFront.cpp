#include "SettingsKitUI/WindowFront.h"

#include <QWidget>

namespace SettingsKitUI {

void bringToFront(QWidget& window)
{
    // A minimised window stays "visible" to Qt, so show() alone leaves it in
    // the taskbar; without its minimised state Qt maps it again, which the
    // window manager takes as the request to restore it.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace SettingsKitUI
