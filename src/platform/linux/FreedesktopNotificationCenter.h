#pragma once

#include "platform/UserNotificationCenter.h"

#include <QDBusConnection>
#include <QFuture>
#include <QObject>

#include <deque>
#include <utility>

namespace ondral::platform {

// org.freedesktop.Notifications: a notification replaces the one still shown
// with its identifier (else it is a new one) and expires as the server
// decides, or when it is removed. Each names the application's desktop entry
// (the "desktop-entry" hint) and its icon, which is installed under the
// entry's name. With a response handler each notification carries the
// "default" action and its own actions, and the server's ActionInvoked for
// one of them (a click on the notification, a press of its button) reaches
// the handler, as often as the user answers it until the server reports it
// closed. A body is shown as written:
// escaped for a server that reads markup ("body-markup") in it.
class FreedesktopNotificationCenter final : public QObject, public UserNotificationCenter {
    Q_OBJECT
public:
    // How many shown notifications are remembered for their responses; a
    // server that never reports them closed cannot grow the list further.
    static constexpr std::size_t kRememberedNotifications = 64;

    // `applicationName` empty: the application's name at the time of each
    // notification; `desktopEntry` empty: its desktop file name then.
    explicit FreedesktopNotificationCenter(QDBusConnection connection, QString applicationName = {},
                                           QString desktopEntry = {});

    QFuture<void> add(const UserNotification& notification) override;
    void remove(const QString& identifier) override;
    void setResponseHandler(ResponseHandler handler) override;

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    void remember(uint id, const UserNotification& notification);
    // The server's id of the notification last added with `identifier`, once
    // it has answered; 0 when there is none or it was not shown.
    QFuture<uint> replacedId(const QString& identifier) const;

    QDBusConnection connection_;
    QString applicationName_;
    QString desktopEntry_;
    ResponseHandler responseHandler_;
    bool listening_ = false;
    // The server's id of each shown notification that can still be answered, oldest first.
    std::deque<std::pair<uint, UserNotification>> shown_;
    // The server's id of each notification added, by identifier, oldest first.
    std::deque<std::pair<QString, QFuture<uint>>> serverIds_;
};

}  // namespace ondral::platform
