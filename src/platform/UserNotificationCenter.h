#pragma once

#include <QFuture>
#include <QString>

#include <stdexcept>

namespace ondral::platform {

// A notification shown to the user by the desktop at once.
struct UserNotification {
    QString identifier;  // new for every notification, so none replaces another
    QString title;
    QString body;

    friend bool operator==(const UserNotification&, const UserNotification&) = default;
};

// The desktop's user notifications. Main thread only.
class UserNotificationCenter {
public:
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    virtual ~UserNotificationCenter() = default;

    // Hands the notification to the desktop and returns at once; a notification
    // server that hangs cannot block the caller. The future finishes when the
    // server has taken it, or fails with Error when it refused it or could not
    // be reached (the failure is logged here already).
    virtual QFuture<void> add(const UserNotification& notification) = 0;

    // Freedesktop notifications on the session bus.
    static UserNotificationCenter& current();
};

}  // namespace ondral::platform
