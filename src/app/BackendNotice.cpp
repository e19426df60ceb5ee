/*
 * Tells the user by desktop notification that the backend is not configured or that start-up
 * failed. Each notice gets a fresh UUID identifier, so repeated calls add separate notifications
 * instead of replacing one another.
 */
#include "app/BackendNotice.h"

#include "core/EventLoopWait.h"
#include "core/Logging.h"
#include "core/ServiceConfig.h"
#include "core/Uuid.h"
#include "platform/UserNotificationCenter.h"

namespace ondral {

void reportUnconfiguredBackend(const ServiceConfig& config, platform::UserNotificationCenter& notifications)
{
    // An empty reason means the backend is configured, and nothing is logged or shown.
    const std::optional<QString> reason = config.unconfiguredReason();
    if (!reason)
        return;
    AppLogger::log(LogLevel::Warning, LogCategory::App, kUnconfiguredBackendTitle + QStringLiteral(": ") + *reason);
    // The log line carries only the reason; the notification adds what the user can do about it.
    notifications.add({newUuidString(), kUnconfiguredBackendTitle,
                       *reason + QStringLiteral(". Dictation cannot work until it is: reinstall Ondral. "
                                                "Its settings and shortcuts work as usual.")});
}

void reportStartFailure(const QString& message, platform::UserNotificationCenter& notifications,
                        std::chrono::milliseconds timeout)
{
    // The server's answer arrives through the event loop, which does not run yet.
    runEventLoopUntilEnded(notifications.add({newUuidString(), QStringLiteral("Ondral cannot start"), message}),
                           timeout);
}

}  // namespace ondral
