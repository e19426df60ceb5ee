#pragma once

#include <QString>

#include <chrono>

namespace ondral::platform {
class UserNotificationCenter;
}

namespace ondral {

class ServiceConfig;

// The title of the notice that Ondral's backend is not configured.
inline const QString kUnconfiguredBackendTitle = QStringLiteral("Ondral's backend is not configured");

// When the backend is not configured (every dictation would fail), says so
// once: a warning in the log and a desktop notification with what to do.
// Nothing when it is configured.
void reportUnconfiguredBackend(const ServiceConfig& config, platform::UserNotificationCenter& notifications);

// Why Ondral cannot start, shown as a desktop notification (it may have been
// started from a menu, with no terminal to read): waits until the server
// has taken it or `timeout` has passed, so the process can end afterwards.
void reportStartFailure(const QString& message, platform::UserNotificationCenter& notifications,
                        std::chrono::milliseconds timeout = std::chrono::seconds(6));

}  // namespace ondral
