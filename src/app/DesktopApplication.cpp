/*
 * Applies the activation policy to the application's own top-level windows and carries out the
 * application-wide requests. An application-wide event filter catches each Show before the window
 * is mapped and hides the window from the taskbar under the prohibited policy. setActivationPolicy
 * reapplies the policy to windows already visible. activate() raises the active window, or else a
 * visible window that is not minimized. The about panel is built on first use and reused while it
 * exists.
 */
#include "app/DesktopApplication.h"

#include "overlay/WindowLook.h"
#include "platform/Bundle.h"
#include "platform/linux/X11WindowStates.h"

#include "SettingsKitUI/ThemedMessageBox.h"
#include "SettingsKitUI/WindowFront.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

namespace ondral {

DesktopApplication::DesktopApplication(QObject* parent) : SharedApplication(parent)
{
    // A filter on the application object sees the Show events of every widget, including windows
    // created later.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            emit didBecomeActive();
    });
}

bool DesktopApplication::isApplicationWindow(const QWidget& widget)
{
    const Qt::WindowType type = widget.windowType();
    // Dialogs count as application windows; popups, tool windows and tooltips are excluded by
    // their type.
    return widget.isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

void DesktopApplication::apply(QWidget& window) const
{
    if (QWindow* handle = window.windowHandle())
        platform::setSkipTaskbar(*handle, policy_ == platform::ActivationPolicy::Prohibited);
}

void DesktopApplication::setActivationPolicy(platform::ActivationPolicy policy)
{
    policy_ = policy;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && isApplicationWindow(*window))
            apply(*window);
    }
}

bool DesktopApplication::eventFilter(QObject* watched, QEvent* event)
{
    // Before the window is mapped, so the window manager never lists it.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (isApplicationWindow(*widget) && policy_ == platform::ActivationPolicy::Prohibited)
            apply(*widget);
    }
    return false;
}

void DesktopApplication::activate()
{
    // Activating the application leaves in the taskbar what the user put
    // there: only a window that asks for it comes back from there.
    QWidget* front = QApplication::activeWindow();
    if (!front) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The last match in topLevelWidgets order wins; minimized windows are skipped, so they
            // stay where the user put them.
            if (window->isVisible() && !window->isMinimized() && isApplicationWindow(*window))
                front = window;
        }
    }
    if (!front)
        return;
    SettingsKitUI::bringToFront(*front);
}

QString DesktopApplication::versionText()
{
    const platform::Bundle& bundle = platform::Bundle::main();
    return QStringLiteral("Version %1 (%2)")
        .arg(bundle.infoValue(QStringLiteral("CFBundleShortVersionString")).toString(),
             bundle.infoValue(QStringLiteral("CFBundleVersion")).toString());
}

void DesktopApplication::orderFrontAboutPanel()
{
    // about_ is a QPointer, so it becomes null once the box is deleted, and the next call builds a
    // new one.
    if (!about_) {
        // Plain text: the version is read from the installation.
        about_ = SettingsKitUI::themedMessageBox(nullptr, QMessageBox::NoIcon, QStringLiteral("Ondral"), versionText());
        useWindowLook(*about_);
        about_->setObjectName(QStringLiteral("aboutPanel"));
        about_->setWindowTitle(QStringLiteral("About Ondral"));
        about_->setIconPixmap(QIcon(QStringLiteral(":/ondral/app-icon.svg")).pixmap(64, 64));
        about_->addButton(QMessageBox::Ok);
        about_->setWindowModality(Qt::NonModal);
    }
    SettingsKitUI::bringToFront(*about_);
}

void DesktopApplication::terminate()
{
    // Queued, so the quit runs when control returns to the event loop, after the caller's handler
    // has finished.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace ondral
