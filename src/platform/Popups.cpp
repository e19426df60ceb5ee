#include "platform/Popups.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QWindow>

#include <utility>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcPopups, "app.ondral.platform.popups")

}  // namespace

PopupGrabs& PopupGrabs::application()
{
    // Lives until the process ends, like the application whose popups it watches.
    static PopupGrabs* grabs = new PopupGrabs;
    return *grabs;
}

PopupGrabs::PopupGrabs()
{
    retry_.setInterval(kRetryInterval);
    connect(&retry_, &QTimer::timeout, this, &PopupGrabs::grab);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool PopupGrabs::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWindowType()) {
        auto* window = static_cast<QWindow*>(watched);
        if (window->type() == Qt::Popup) {
            if (type == QEvent::Show)
                opened(window);
            else
                closed(window);
        }
    }
    return false;
}

void PopupGrabs::opened(QWindow* popup)
{
    if (popup_ && popup_->isVisible())
        return;
    popup_ = popup;
    holds_ = tookGrabs_ = false;
    retry_.stop();
    // On a later turn: Qt asks for the grabs once the popup is on screen.
    QMetaObject::invokeMethod(
        this, [this, opened = QPointer<QWindow>(popup)] {
            if (opened && opened == popup_)
                grab();
        },
        Qt::QueuedConnection);
}

void PopupGrabs::closed(QWindow* popup)
{
    if (popup != popup_)
        return;
    retry_.stop();
    // Qt gives back only the grabs it took as the popup opened.
    if (std::exchange(tookGrabs_, false)) {
        popup->setMouseGrabEnabled(false);
        popup->setKeyboardGrabEnabled(false);
    }
    holds_ = false;
    popup_ = nullptr;
}

void PopupGrabs::grab()
{
    QWindow* popup = popup_;
    if (!popup || !popup->isVisible())
        return retry_.stop();
    const bool first = !retry_.isActive();
    // Asked again of a popup that holds them already, the server leaves them as they are.
    const bool keyboard = popup->setKeyboardGrabEnabled(true);
    const bool pointer = keyboard && popup->setMouseGrabEnabled(true);
    holds_ = keyboard;
    tookGrabs_ = tookGrabs_ || (keyboard && !(first && pointer));
    if (keyboard && pointer) {
        retry_.stop();
        if (!first)
            qCInfo(lcPopups) << "The menu holds the keyboard now that the grab before it has ended";
        return;
    }
    if (first) {
        qCInfo(lcPopups) << "A menu opened while another grab holds the keyboard or the pointer;"
                         << "it takes them once that grab has ended";
        retry_.start();
    }
}

}  // namespace ondral::platform
