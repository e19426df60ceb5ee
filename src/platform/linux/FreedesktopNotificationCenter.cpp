/*
 * Shows user notifications through the freedesktop notification server, one asynchronous step
 * after another. `add` waits for the server's id of any earlier notification with the same
 * identifier, asks for the server's capabilities, then sends Notify, and keeps the resulting id
 * future in `serverIds_` so later adds and `remove` find it. Notifications shown with actions are
 * kept in `shown_`, where ActionInvoked is matched to them and passed to the response handler, and
 * NotificationClosed drops them. `withdrawActions` resends each of them without actions and
 * finishes its promise only once every add with actions and every such replacement has been
 * answered. Callbacks hold a QPointer and touch the center only while it still exists.
 */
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
// Where Notify takes the id it replaces, and the actions.
constexpr qsizetype kReplacesIdArgument = 1;
// Notify's arguments are app_name, replaces_id, app_icon, summary, body, actions, hints and
// expire_timeout, so these are the second and sixth.
constexpr qsizetype kActionsArgument = 5;

}  // namespace

UserNotificationCenter& UserNotificationCenter::current()
{
    // One center on the session bus for the whole process, made at the first call; with no name or
    // entry given, both are read at each notification.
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
    // Actions are key and label pairs, so a notification that opens and has one action of its own
    // sends four strings.
    if (responseHandler_ && !withdrawn_) {
        if (notification.opens)
            actions << UserNotificationCenter::kOpenAction << QStringLiteral("Open");
        for (const UserNotificationAction& action : notification.actions)
            actions << action.key << action.label;
    }
    const bool answerable = !actions.isEmpty();
    // Counted so that a withdrawal waits for this Notify: its id, needed to take the actions back,
    // is known only from the answer.
    if (answerable)
        ++answerableUnderWay_;
    // A server that reads markup in bodies is asked first, every time: the
    // server can change while Ondral runs, and a body is always shown as written.
    const QDBusMessage capabilities =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    QPointer<FreedesktopNotificationCenter> self(this);
    // The one shown with the same identifier is replaced once the server has named it.
    const QFuture<uint> shown =
        replacedId(notification.identifier)
            .then([connection = connection_, capabilities](uint replacesId) {
                // The capabilities reply is paired with the id to replace, so the next step has
                // both.
                return dbusReply(connection.asyncCall(capabilities, kCallTimeoutMs))
                    .then([replacesId](const QDBusMessage& reply) { return std::pair(replacesId, reply); });
            })
            .unwrap()
            .then([self, connection = connection_, notification, appName, desktopEntry, hints,
                   actions](const std::pair<uint, QDBusMessage>& asked) {
                const auto& [replacesId, reply] = asked;
                // An error reply, or one without the capability list, is taken as a server that
                // does not read markup, and the body goes unescaped.
                const bool readsMarkup = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                                         reply.arguments().first().toStringList().contains(QStringLiteral("body-markup"));
                // Actions withdrawn meanwhile are not offered.
                const bool offers = self && !self->withdrawn_;
                QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
                // The app icon is the desktop entry, and an expire timeout of -1 leaves expiry to
                // the server.
                call << appName << quint32(replacesId) << desktopEntry << notification.title
                     << (readsMarkup ? notification.body.toHtmlEscaped() : notification.body)
                     << (offers ? actions : QStringList()) << hints << qint32(-1);
                return dbusReply(connection.asyncCall(call, kCallTimeoutMs))
                    .then([notify = call.arguments()](const QDBusMessage& reply) { return std::pair(notify, reply); });
            })
            .unwrap()
            .then([self, notification, answerable](const std::pair<QList<QVariant>, QDBusMessage>& sent) {
                const auto& [notify, reply] = sent;
                const bool refused = reply.type() == QDBusMessage::ErrorMessage;
                const QList<QVariant> arguments = reply.arguments();
                // 0 marks a notification that was not shown; `answered` then keeps nothing.
                const uint id = refused || arguments.isEmpty() ? 0 : arguments.first().toUInt();
                // The counter falls and the withdrawal is checked before any error is thrown, so a
                // refused Notify never leaves a withdrawal waiting.
                if (self) {
                    self->answered(id, notification, notify);
                    if (answerable)
                        --self->answerableUnderWay_;
                    self->finishWithdrawalOnceSettled();
                }
                if (refused) {
                    const QString why = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
                    qCWarning(lcNotifications) << "Notification" << notification.identifier << "not shown:" << why;
                    // The thrown error fails the returned future, and a later add with this
                    // identifier sees the failure and replaces nothing.
                    throw UserNotificationCenter::Error(why.toStdString());
                }
                return id;
            });
    // Only the latest add for an identifier is remembered. Past `kRememberedNotifications` the
    // oldest entry is dropped, and a later add with its identifier no longer replaces it.
    std::erase_if(serverIds_, [&](const auto& entry) { return entry.first == notification.identifier; });
    serverIds_.emplace_back(notification.identifier, shown);
    if (serverIds_.size() > kRememberedNotifications)
        serverIds_.pop_front();
    // The caller only learns whether the notification was shown, not its server id.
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
    // Taken before the entry is erased, so the close still reaches the notification already asked
    // for.
    QFuture<uint> shown = replacedId(identifier);
    std::erase_if(serverIds_, [&](const auto& entry) { return entry.first == identifier; });
    // Dropped from `shown_` at once, so a response arriving before the close is ignored.
    std::erase_if(shown_, [&](const Answerable& entry) { return entry.notification.identifier == identifier; });
    shown.then([connection = connection_](uint id) {
        // 0: it was never shown, so there is nothing to close.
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
    // The signals are connected once; a later handler only replaces the one they reach, and an
    // empty handler connects nothing.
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

void FreedesktopNotificationCenter::answered(uint id, const UserNotification& notification,
                                             const QList<QVariant>& notify)
{
    if (id == 0)
        return;
    // A replacement keeps the id of the notification it replaced, whose actions go with it.
    std::erase_if(shown_, [id](const Answerable& entry) { return entry.id == id; });
    // Only notifications sent with actions can be answered and need withdrawing.
    if (notify.value(kActionsArgument).toStringList().isEmpty())
        return;
    const Answerable answerable{id, notification, notify};
    // Shown with the actions the server was sent before they were withdrawn.
    if (withdrawn_)
        return replaceWithoutActions(answerable);
    shown_.push_back(answerable);
    // Bounded, so a server that never reports closing cannot grow the list.
    if (shown_.size() > kRememberedNotifications)
        shown_.pop_front();
}

QFuture<void> FreedesktopNotificationCenter::withdrawActions()
{
    // Repeated calls share the one future.
    if (withdrawn_)
        return withdrawal_.future();
    withdrawal_.start();
    // Those the server has not named yet are replaced once it has.
    for (const Answerable& answerable : std::exchange(shown_, {}))
        replaceWithoutActions(answerable);
    // Only now: a replacement that cannot be sent ends at once, before the next is.
    withdrawn_ = true;
    // With nothing under way the withdrawal finishes here.
    finishWithdrawalOnceSettled();
    return withdrawal_.future();
}

void FreedesktopNotificationCenter::replaceWithoutActions(const Answerable& answerable)
{
    QList<QVariant> notify = answerable.notify;
    // The id goes in as replaces_id, so the server updates the shown notification in place.
    notify[kReplacesIdArgument] = quint32(answerable.id);
    notify[kActionsArgument] = QStringList();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call.setArguments(notify);
    // Counted before sending, so the withdrawal cannot finish before this reply.
    ++replacementsUnderWay_;
    QPointer<FreedesktopNotificationCenter> self(this);
    dbusReply(connection_.asyncCall(call, kCallTimeoutMs))
        .then([self, identifier = answerable.notification.identifier](const QDBusMessage& reply) {
            // A failed replacement is only logged; it still counts as settled.
            if (reply.type() == QDBusMessage::ErrorMessage)
                qCWarning(lcNotifications) << "Notification" << identifier << "still offers its actions:"
                                           << reply.errorName() << reply.errorMessage();
            if (!self)
                return;
            --self->replacementsUnderWay_;
            self->finishWithdrawalOnceSettled();
        });
}

void FreedesktopNotificationCenter::finishWithdrawalOnceSettled()
{
    // `isFinished` keeps the promise from being finished twice.
    if (withdrawn_ && answerableUnderWay_ == 0 && replacementsUnderWay_ == 0 && !withdrawal_.future().isFinished())
        withdrawal_.finish();
}

void FreedesktopNotificationCenter::actionInvoked(uint id, const QString& actionKey)
{
    // Ids not in `shown_` are ignored: other applications' notifications, removed ones, those
    // dropped from the list, and all of them after withdrawal.
    const auto found = std::find_if(shown_.begin(), shown_.end(), [id](const Answerable& entry) { return entry.id == id; });
    if (found == shown_.end())
        return;
    const UserNotification notification = found->notification;
    // Only keys this notification offered reach the handler.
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
    // A closed notification is no longer answered or replaced. Only a finished id future is
    // compared, so an add still waiting on the server stays remembered.
    std::erase_if(shown_, [id](const Answerable& entry) { return entry.id == id; });
    std::erase_if(serverIds_, [id](const auto& entry) {
        return entry.second.isFinished() && entry.second.resultCount() > 0 && entry.second.result() == id;
    });
}

}  // namespace ondral::platform
