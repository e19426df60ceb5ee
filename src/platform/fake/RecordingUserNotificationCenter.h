#pragma once

#include "platform/UserNotificationCenter.h"

#include <QFuture>

#include <optional>
#include <vector>

namespace ondral::platform::fake {

// Keeps every notification added; fails them with `failure` when set.
class RecordingUserNotificationCenter final : public UserNotificationCenter {
public:
    QFuture<void> add(const UserNotification& notification) override
    {
        added.push_back(notification);
        if (failure)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(Error(failure->toStdString())));
        return QtFuture::makeReadyFuture();
    }

    std::vector<UserNotification> added;
    std::optional<QString> failure;
};

}  // namespace ondral::platform::fake
