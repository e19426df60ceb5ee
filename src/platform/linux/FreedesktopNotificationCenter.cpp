#include "platform/linux/FreedesktopNotificationCenter.h"

#include "platform/linux/DBusReply.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcNotifications, "app.ondral.platform.notifications")

constexpr int kCallTimeoutMs = 5000;
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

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
    const QString appName = applicationName_.isEmpty() ? QCoreApplication::applicationName() : applicationName_;
    QStringList actions;
    if (responseHandler_) {
        actions << UserNotificationCenter::kOpenAction << QStringLiteral("Open");
        for (const UserNotificationAction& action : notification.actions)
            actions << action.key << action.label;
    }
    const bool answerable = !actions.isEmpty();
    // A server that reads markup in bodies is asked first, every time: the
    // server can change while Ondral runs, and a body is always shown as written.
    const QDBusMessage capabilities =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    QPointer<FreedesktopNotificationCenter> self(this);
    return dbusReply(connection_.asyncCall(capabilities, kCallTimeoutMs))
        .then([connection = connection_, notification, appName, actions](const QDBusMessage& reply) {
            const bool readsMarkup = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                                     reply.arguments().first().toStringList().contains(QStringLiteral("body-markup"));
            QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
            call << appName << quint32(0) << QString() << notification.title
                 << (readsMarkup ? notification.body.toHtmlEscaped() : notification.body) << actions << QVariantMap()
                 << qint32(-1);
            return dbusReply(connection.asyncCall(call, kCallTimeoutMs));
        })
        .unwrap()
        .then([self, notification, answerable](const QDBusMessage& reply) {
            if (reply.type() == QDBusMessage::ErrorMessage) {
                const QString why = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
                qCWarning(lcNotifications) << "Notification" << notification.identifier << "not shown:" << why;
                throw UserNotificationCenter::Error(why.toStdString());
            }
            const QList<QVariant> arguments = reply.arguments();
            if (self && answerable && !arguments.isEmpty())
                self->remember(arguments.first().toUInt(), notification);
        });
}

void FreedesktopNotificationCenter::setResponseHandler(ResponseHandler handler)
{
    responseHandler_ = std::move(handler);
    if (listening_ || !responseHandler_)
        return;
    // Only the signals of the name's owner, the notification server, are taken.
    listening_ = connection_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                     SLOT(actionInvoked(uint, QString))) &&
                 connection_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                                     SLOT(notificationClosed(uint, uint)));
    if (!listening_)
        qCWarning(lcNotifications) << "Cannot listen to the notification server's responses:"
                                   << connection_.lastError().message();
}

void FreedesktopNotificationCenter::remember(uint id, const UserNotification& notification)
{
    shown_.emplace_back(id, notification);
    if (shown_.size() > kRememberedNotifications)
        shown_.pop_front();
}

void FreedesktopNotificationCenter::actionInvoked(uint id, const QString& actionKey)
{
    const auto found = std::find_if(shown_.begin(), shown_.end(), [id](const auto& entry) { return entry.first == id; });
    if (found == shown_.end())
        return;
    const UserNotification notification = found->second;
    const bool offered =
        actionKey == UserNotificationCenter::kOpenAction ||
        std::any_of(notification.actions.begin(), notification.actions.end(),
                    [&actionKey](const UserNotificationAction& action) { return action.key == actionKey; });
    if (!offered)
        return;
    shown_.erase(found);
    qCDebug(lcNotifications) << "Notification" << notification.identifier << "answered:" << actionKey;
    if (responseHandler_)
        responseHandler_(notification, actionKey);
}

void FreedesktopNotificationCenter::notificationClosed(uint id, uint /*reason*/)
{
    std::erase_if(shown_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace ondral::platform
