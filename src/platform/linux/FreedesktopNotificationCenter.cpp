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
        if (notification.opens)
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
    // The one shown with the same identifier is replaced once the server has named it.
    const QFuture<uint> shown =
        replacedId(notification.identifier)
            .then([connection = connection_, capabilities](uint replacesId) {
                return dbusReply(connection.asyncCall(capabilities, kCallTimeoutMs))
                    .then([replacesId](const QDBusMessage& reply) { return std::pair(replacesId, reply); });
            })
            .unwrap()
            .then([connection = connection_, notification, appName, desktopEntry, hints,
                   actions](const std::pair<uint, QDBusMessage>& asked) {
                const auto& [replacesId, reply] = asked;
                const bool readsMarkup = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                                         reply.arguments().first().toStringList().contains(QStringLiteral("body-markup"));
                QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
                call << appName << quint32(replacesId) << desktopEntry << notification.title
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
                const uint id = arguments.isEmpty() ? 0 : arguments.first().toUInt();
                if (self && answerable && id != 0)
                    self->remember(id, notification);
                return id;
            });
    std::erase_if(serverIds_, [&](const auto& entry) { return entry.first == notification.identifier; });
    serverIds_.emplace_back(notification.identifier, shown);
    if (serverIds_.size() > kRememberedNotifications)
        serverIds_.pop_front();
    return QFuture<void>(shown);
}

QFuture<uint> FreedesktopNotificationCenter::replacedId(const QString& identifier) const
{
    const auto found = std::find_if(serverIds_.begin(), serverIds_.end(),
                                    [&](const auto& entry) { return entry.first == identifier; });
    if (found == serverIds_.end())
        return QtFuture::makeReadyFuture(0u);
    // One that was never shown replaces nothing.
    return QFuture<uint>(found->second).onFailed([] { return 0u; });
}

void FreedesktopNotificationCenter::remove(const QString& identifier)
{
    QFuture<uint> shown = replacedId(identifier);
    std::erase_if(serverIds_, [&](const auto& entry) { return entry.first == identifier; });
    shown.then([connection = connection_](uint id) {
        if (id == 0)
            return;
        // Closed by the server already, it answers with an error, which changes nothing.
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
        call << id;
        connection.asyncCall(call, kCallTimeoutMs);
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
    // A replacement keeps the id of the notification it replaced.
    std::erase_if(shown_, [id](const auto& entry) { return entry.first == id; });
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
        (notification.opens && actionKey == UserNotificationCenter::kOpenAction) ||
        std::any_of(notification.actions.begin(), notification.actions.end(),
                    [&actionKey](const UserNotificationAction& action) { return action.key == actionKey; });
    if (!offered)
        return;
    // It stays answerable: a server that keeps it on screen (or in a list)
    // offers its actions again, and one that closes it says so.
    qCDebug(lcNotifications) << "Notification" << notification.identifier << "answered:" << actionKey;
    if (responseHandler_)
        responseHandler_(notification, actionKey);
}

void FreedesktopNotificationCenter::notificationClosed(uint id, uint /*reason*/)
{
    std::erase_if(shown_, [id](const auto& entry) { return entry.first == id; });
    std::erase_if(serverIds_, [id](const auto& entry) {
        return entry.second.isFinished() && entry.second.resultCount() > 0 && entry.second.result() == id;
    });
}

}  // namespace ondral::platform
