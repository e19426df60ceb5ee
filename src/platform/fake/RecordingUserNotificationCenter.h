#pragma once

#include "platform/UserNotificationCenter.h"

#include <QFuture>

#include <optional>
#include <vector>

namespace ondral::platform::fake {

// Keeps every notification added; fails them with `failure` when set.
// respond() plays the user opening one of them.
class RecordingUserNotificationCenter final : public UserNotificationCenter {
public:
    QFuture<void> add(const UserNotification& notification) override
    {
        added.push_back(notification);
        if (failure)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(Error(failure->toStdString())));
        return QtFuture::makeReadyFuture();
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
    std::optional<QString> failure;
    ResponseHandler responseHandler;
};

}  // namespace ondral::platform::fake
