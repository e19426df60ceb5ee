#pragma once

#include "platform/UserNotificationCenter.h"

#include <QDBusConnection>

namespace ondral::platform {

// org.freedesktop.Notifications: each notification is a new one (replaces no
// other) and expires as the server decides.
class FreedesktopNotificationCenter final : public UserNotificationCenter {
public:
    // `applicationName` empty: the application's name at the time of each notification.
    explicit FreedesktopNotificationCenter(QDBusConnection connection, QString applicationName = {});

    QFuture<void> add(const UserNotification& notification) override;

private:
    QDBusConnection connection_;
    QString applicationName_;
};

}  // namespace ondral::platform
