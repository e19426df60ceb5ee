#pragma once

#include "platform/UserNotificationCenter.h"

#include <QDBusConnection>
#include <QFuture>
#include <QObject>
#include <QPromise>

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
// closed or it is removed. Once the actions are withdrawn, each one still
// shown with actions is notified again under its id with the same arguments
// but no actions, and nothing is answered any more. A body is shown as
// written: escaped for a server that reads markup ("body-markup") in it.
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
    QFuture<void> withdrawActions() override;

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    // A notification the server shows with actions: its id, and the
    // arguments of the Notify that showed it.
    struct Answerable {
        uint id;
        UserNotification notification;
        QList<QVariant> notify;
    };

    // The server has answered the Notify of `notification` (sent as
    // `notify`) with `id`, 0 when it did not show it.
    void answered(uint id, const UserNotification& notification, const QList<QVariant>& notify);
    // Shows the notification again under its id as it was shown, without actions.
    void replaceWithoutActions(const Answerable& answerable);
    void finishWithdrawalOnceSettled();
    // The server's id of the notification last added with `identifier`, once
    // it has answered; 0 when there is none or it was not shown.
    QFuture<uint> replacedId(const QString& identifier) const;

    QDBusConnection connection_;
    QString applicationName_;
    QString desktopEntry_;
    ResponseHandler responseHandler_;
    bool listening_ = false;
    // Each shown notification that can still be answered, oldest first;
    // none once the actions are withdrawn.
    std::deque<Answerable> shown_;
    // The server's id of each notification added, by identifier, oldest first.
    std::deque<std::pair<QString, QFuture<uint>>> serverIds_;
    bool withdrawn_ = false;
    // Notifications added with actions whose Notify the server has not answered yet.
    int answerableUnderWay_ = 0;
    // Replacements without actions the server has not answered yet.
    int replacementsUnderWay_ = 0;
    QPromise<void> withdrawal_;
};

}  // namespace ondral::platform
