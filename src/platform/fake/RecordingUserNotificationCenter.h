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
// opening one of them.
class RecordingUserNotificationCenter final : public UserNotificationCenter {
public:
    QFuture<void> add(const UserNotification& notification) override
    {
        added.push_back(notification);
        if (failure)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(Error(failure->toStdString())));
        const auto shown = std::find_if(onScreen.begin(), onScreen.end(), [&](const UserNotification& n) {
            return n.identifier == notification.identifier;
        });
        if (shown != onScreen.end())
            *shown = notification;
        else
            onScreen.push_back(notification);
        return QtFuture::makeReadyFuture();
    }

    void remove(const QString& identifier) override
    {
        removed << identifier;
        std::erase_if(onScreen, [&](const UserNotification& n) { return n.identifier == identifier; });
    }

    void setResponseHandler(ResponseHandler handler) override { responseHandler = std::move(handler); }

    // Hands `notification` to the response handler, as a click (or a press
    // of the action `action`) would; false without a handler.
    bool respond(const UserNotification& notification, const QString& action = kOpenAction) const
    {
        if (!responseHandler)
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
};

}  // namespace ondral::platform::fake
