#pragma once

#include "platform/UserNotificationCenter.h"

#include <QDBusConnection>
#include <QObject>

#include <deque>

namespace ondral::platform {

// org.freedesktop.Notifications: a notification replaces the one still shown
// with the same identifier, else it is a new one; it expires as the server
// decides. Each names the application's desktop entry (the "desktop-entry"
// hint) and its icon, which is installed under the entry's name. With a
// response handler each notification carries the "default" action and its
// own actions, and the server's ActionInvoked for one of them (a click on the
// notification, a press of its button) reaches the handler. A body is shown
// as written: escaped for a server that reads markup ("body-markup") in it.
class FreedesktopNotificationCenter final : public QObject, public UserNotificationCenter {
    Q_OBJECT
public:
    // How many shown notifications are remembered for their responses and
    // replacements; a server that never reports them closed cannot grow the
    // list further.
    static constexpr std::size_t kRememberedNotifications = 64;

    // `applicationName` empty: the application's name at the time of each
    // notification; `desktopEntry` empty: its desktop file name then.
    explicit FreedesktopNotificationCenter(QDBusConnection connection, QString applicationName = {},
                                           QString desktopEntry = {});

    QFuture<void> add(const UserNotification& notification) override;
    void setResponseHandler(ResponseHandler handler) override;

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    struct Shown {
        uint id = 0;  // the server's
        UserNotification notification;
        bool answerable = false;
    };

    // The server's id of the notification shown under `identifier`; 0 for none.
    uint shownId(const QString& identifier) const;
    void remember(uint id, const UserNotification& notification, bool answerable);

    QDBusConnection connection_;
    QString applicationName_;
    QString desktopEntry_;
    ResponseHandler responseHandler_;
    bool listening_ = false;
    // The notifications shown and not known to be closed, oldest first.
    std::deque<Shown> shown_;
};

}  // namespace ondral::platform
