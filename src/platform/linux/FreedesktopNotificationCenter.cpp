#include "platform/linux/FreedesktopNotificationCenter.h"

#include "platform/linux/DBusReply.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QGuiApplication>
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

FreedesktopNotificationCenter::FreedesktopNotificationCenter(QDBusConnection connection, QString applicationName,
                                                             QString desktopEntry)
    : connection_(std::move(connection)), applicationName_(std::move(applicationName)),
      desktopEntry_(std::move(desktopEntry))
{
}

QFuture<void> FreedesktopNotificationCenter::add(const UserNotification& notification)
{
    const QString appName = applicationName_.isEmpty() ? QCoreApplication::applicationName() : applicationName_;
    // The installation names the icon as the desktop entry.
    const QString desktopEntry = desktopEntry_.isEmpty() ? QGuiApplication::desktopFileName() : desktopEntry_;
    QVariantMap hints;
    if (!desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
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
        .then([self, connection = connection_, notification, appName, desktopEntry, hints,
               actions](const QDBusMessage& reply) {
            const bool readsMarkup = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                                     reply.arguments().first().toStringList().contains(QStringLiteral("body-markup"));
            // Looked up now, so a notification shown meanwhile under the same identifier is the one replaced.
            const uint replaces = self ? self->shownId(notification.identifier) : 0;
            QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
            call << appName << quint32(replaces) << desktopEntry << notification.title
                 << (readsMarkup ? notification.body.toHtmlEscaped() : notification.body) << actions << hints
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
            if (self && !arguments.isEmpty())
                self->remember(arguments.first().toUInt(), notification, answerable);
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

uint FreedesktopNotificationCenter::shownId(const QString& identifier) const
{
    const auto found = std::find_if(shown_.begin(), shown_.end(),
                                    [&identifier](const Shown& shown) { return shown.notification.identifier == identifier; });
    return found == shown_.end() ? 0 : found->id;
}

void FreedesktopNotificationCenter::remember(uint id, const UserNotification& notification, bool answerable)
{
    // A replaced notification keeps its id, or the server gave it a new one.
    std::erase_if(shown_, [&](const Shown& shown) {
        return shown.id == id || shown.notification.identifier == notification.identifier;
    });
    shown_.push_back({id, notification, answerable});
    if (shown_.size() > kRememberedNotifications)
        shown_.pop_front();
}

void FreedesktopNotificationCenter::actionInvoked(uint id, const QString& actionKey)
{
    const auto found = std::find_if(shown_.begin(), shown_.end(), [id](const Shown& shown) { return shown.id == id; });
    if (found == shown_.end() || !found->answerable)
        return;
    const UserNotification notification = found->notification;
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
    std::erase_if(shown_, [id](const Shown& shown) { return shown.id == id; });
}

}  // namespace ondral::platform
