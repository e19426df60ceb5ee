#include "SettingsKitUI/WindowFront.h"

#include "platform/linux/X11WindowStates.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace SettingsKitUI {

namespace {

// The modal dialog that takes `window`'s input while it is open, with the
// dialogs between them, nearest to the window first: a dialog of its own, one
// over a dialog of its own, or one that blocks every window.
std::vector<QWidget*> dialogsInFrontOf(QWidget& window)
{
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog == &window)
        return {};
    std::vector<QWidget*> dialogs{dialog};
    for (QWidget* parent = dialog->parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent->window() == &window)
            return std::vector<QWidget*>(dialogs.rbegin(), dialogs.rend());
        if (parent->isWindow())
            dialogs.push_back(parent);
    }
    if (dialog->windowModality() == Qt::ApplicationModal)
        return {dialog};
    return {};
}

void showWhereTheUserIs(QWidget& window)
{
    // A minimised window stays "visible" to Qt, so show() alone leaves it in
    // the taskbar; without its minimised state Qt maps it again, which the
    // window manager takes as the request to restore it.
    const bool minimised = window.isMinimized();
    if (minimised)
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    if (QWindow* handle = window.windowHandle()) {
        // Qt may not know yet that the window was minimised.
        if (!minimised)
            ondral::platform::restoreIfMinimised(*handle);
        // One the user sent to another desktop comes to the desktop shown.
        ondral::platform::moveToCurrentDesktop(*handle);
    }
    window.raise();
}

}  // namespace

void bringToFront(QWidget& window)
{
    // A modal dialog open over the window keeps the keyboard: activating the
    // window it blocks would leave the keys going nowhere. The window comes
    // back first, then each dialog over it.
    std::vector<QWidget*> windows{&window};
    for (QWidget* dialog : dialogsInFrontOf(window))
        windows.push_back(dialog);
    for (QWidget* shown : windows)
        showWhereTheUserIs(*shown);
    windows.back()->activateWindow();
}

}  // namespace SettingsKitUI
