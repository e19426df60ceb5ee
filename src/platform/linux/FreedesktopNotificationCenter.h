#pragma once

#include "platform/UserNotificationCenter.h"

#include <QDBusConnection>
#include <QObject>

#include <deque>
#include <utility>

namespace ondral::platform {

// org.freedesktop.Notifications: each notification is a new one (replaces no
// other) and expires as the server decides. With a response handler each
// notification carries the "default" action and its own actions, and the
// server's ActionInvoked for one of them (a click on the notification, a
// press of its button) reaches the handler. A body is shown as written:
// escaped for a server that reads markup ("body-markup") in it.
class FreedesktopNotificationCenter final : public QObject, public UserNotificationCenter {
    Q_OBJECT
public:
    // How many shown notifications are remembered for their responses; a
    // server that never reports them closed cannot grow the list further.
    static constexpr std::size_t kRememberedNotifications = 64;

    // `applicationName` empty: the application's name at the time of each notification.
    explicit FreedesktopNotificationCenter(QDBusConnection connection, QString applicationName = {});

    QFuture<void> add(const UserNotification& notification) override;
    void setResponseHandler(ResponseHandler handler) override;

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    void remember(uint id, const UserNotification& notification);

    QDBusConnection connection_;
    QString applicationName_;
    ResponseHandler responseHandler_;
    bool listening_ = false;
    // The server's id of each shown notification that can still be answered, oldest first.
    std::deque<std::pair<uint, UserNotification>> shown_;
};

}  // namespace ondral::platform
