#include "platform/linux/FreedesktopNotificationCenter.h"

#include "platform/linux/DBusReply.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QVariantMap>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcNotifications, "app.ondral.platform.notifications")

constexpr int kCallTimeoutMs = 5000;

}  // namespace

UserNotificationCenter& UserNotificationCenter::current()
{
    static FreedesktopNotificationCenter center(QDBusConnection::sessionBus());
    return center;
}

FreedesktopNotificationCenter::FreedesktopNotificationCenter(QDBusConnection connection, QString applicationName)
    : connection_(std::move(connection)), applicationName_(std::move(applicationName))
{
}

QFuture<void> FreedesktopNotificationCenter::add(const UserNotification& notification)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString appName = applicationName_.isEmpty() ? QCoreApplication::applicationName() : applicationName_;
    call << appName << quint32(0) << QString() << notification.title << notification.body << QStringList()
         << QVariantMap() << qint32(-1);
    const QString identifier = notification.identifier;
    return dbusReply(connection_.asyncCall(call, kCallTimeoutMs)).then([identifier](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            const QString why = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
            qCWarning(lcNotifications) << "Notification" << identifier << "not shown:" << why;
            throw UserNotificationCenter::Error(why.toStdString());
        }
    });
}

}  // namespace ondral::platform
