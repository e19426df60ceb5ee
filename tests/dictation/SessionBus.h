#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

// Skips the test, with the reason, when there is no D-Bus session bus.
#define ONDRAL_REQUIRE_SESSION_BUS()                                                                     \
    do {                                                                                                 \
        if (!QDBusConnection::sessionBus().isConnected())                                                \
            GTEST_SKIP() << "needs a D-Bus session bus (run through scripts/with-test-services.sh): "    \
                         << QDBusConnection::sessionBus().lastError().message().toStdString();          \
    } while (false)

namespace ondral::test {

// Publishes `server`'s slots as the session bus's notification server, on a
// bus connection of its own named `connectionName`, for as long as this lives.
class NotificationServiceName {
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

    NotificationServiceName(QObject* server, const QString& connectionName)
        : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
        published_ = connection_.registerObject(kPath, server, QDBusConnection::ExportAllSlots) &&
                     connection_.registerService(kService);
    }
    ~NotificationServiceName()
    {
        connection_.unregisterService(kService);
        connection_.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(connection_.name());
    }
    NotificationServiceName(const NotificationServiceName&) = delete;
    NotificationServiceName& operator=(const NotificationServiceName&) = delete;

    bool published() const { return published_; }
    QDBusConnection& connection() { return connection_; }

private:
    QDBusConnection connection_;
    bool published_ = false;
};

}  // namespace ondral::test
