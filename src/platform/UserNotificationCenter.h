#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

namespace ondral::platform {

// A button of a notification: its key comes back with the user's response.
struct UserNotificationAction {
    QString key;
    QString label;

    friend bool operator==(const UserNotificationAction&, const UserNotificationAction&) = default;
};

// A notification shown to the user by the desktop at once.
struct UserNotification {
    // A notification replaces the one still shown with the same identifier;
    // one that stands on its own takes a new identifier.
    QString identifier;
    QString title;
    QString body;
    QVariantMap userInfo = {};  // kept here and handed back with the user's response
    QList<UserNotificationAction> actions = {};  // offered besides opening (clicking) it
    // Opening (clicking) it does something, so the desktop offers it; one
    // that only tells is not offered as if it led somewhere.
    bool opens = false;

    friend bool operator==(const UserNotification&, const UserNotification&) = default;
};

// The desktop's user notifications. Main thread only.
class UserNotificationCenter {
public:
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The action key of opening (clicking) a notification.
    static inline const QString kOpenAction = QStringLiteral("default");

    // Called on the main thread with the notification the user answered and
    // how: kOpenAction (only of one that opens), or the key of one of its actions.
    using ResponseHandler = std::function<void(const UserNotification&, const QString& action)>;

    virtual ~UserNotificationCenter() = default;

    // Hands the notification to the desktop and returns at once; a notification
    // server that hangs cannot block the caller. The future finishes when the
    // server has taken it, or fails with Error when it refused it or could not
    // be reached (the failure is logged here already).
    virtual QFuture<void> add(const UserNotification& notification) = 0;
    // Takes the notification added with `identifier` off the screen, if it is
    // still shown; returns at once.
    virtual void remove(const QString& identifier) = 0;

    // Who answers the user's responses to the notifications added from now on;
    // without a handler a notification offers no response.
    virtual void setResponseHandler(ResponseHandler handler) = 0;

    // The process is about to end, and the responses it answers end with it
    // (the desktop may send them to this process alone): each notification
    // still shown that offers one is replaced by the same notification
    // offering none, and from now on no notification offers one and none is
    // answered. The future finishes once the desktop has taken every
    // replacement or refused it (logged here); it never fails.
    virtual QFuture<void> withdrawActions() = 0;

    // Freedesktop notifications on the session bus.
    static UserNotificationCenter& current();
};

}  // namespace ondral::platform
