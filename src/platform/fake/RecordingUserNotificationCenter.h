#pragma once

#include "platform/UserNotificationCenter.h"

#include <QFuture>
#include <QStringList>

#include <algorithm>

#include <optional>
#include <vector>

namespace ondral::platform::fake {

// Keeps every notification added, and what is on screen as a server would
// show it; fails them with `failure` when set. respond() plays the user
// opening one of them. Withdrawn actions are taken off those on screen, each
// replacement kept as added, and off those added after.
class RecordingUserNotificationCenter final : public UserNotificationCenter {
public:
    QFuture<void> add(const UserNotification& notification) override
    {
        const UserNotification shown = withdrawn ? withoutActions(notification) : notification;
        added.push_back(shown);
        if (failure)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(Error(failure->toStdString())));
        const auto replaced = std::find_if(onScreen.begin(), onScreen.end(), [&](const UserNotification& n) {
            return n.identifier == shown.identifier;
        });
        if (replaced != onScreen.end())
            *replaced = shown;
        else
            onScreen.push_back(shown);
        return QtFuture::makeReadyFuture();
    }

    void remove(const QString& identifier) override
    {
        removed << identifier;
        std::erase_if(onScreen, [&](const UserNotification& n) { return n.identifier == identifier; });
    }

    void setResponseHandler(ResponseHandler handler) override { responseHandler = std::move(handler); }

    QFuture<void> withdrawActions() override
    {
        withdrawn = true;
        for (UserNotification& shown : onScreen) {
            if (shown.actions.isEmpty() && !shown.opens)
                continue;
            shown = withoutActions(shown);
            added.push_back(shown);
        }
        return QtFuture::makeReadyFuture();
    }

    // Hands `notification` to the response handler, as a click (or a press
    // of the action `action`) would; false without a handler or once the
    // actions are withdrawn.
    bool respond(const UserNotification& notification, const QString& action = kOpenAction) const
    {
        if (!responseHandler || withdrawn)
            return false;
        responseHandler(notification, action);
        return true;
    }

    std::vector<UserNotification> added;
    // Those added and neither replaced nor removed since, oldest first.
    std::vector<UserNotification> onScreen;
    QStringList removed;
    std::optional<QString> failure;
    ResponseHandler responseHandler;
    bool withdrawn = false;

private:
    static UserNotification withoutActions(UserNotification notification)
    {
        notification.actions.clear();
        notification.opens = false;
        return notification;
    }
};

}  // namespace ondral::platform::fake
