/*
 * Turns the launch-at-login setting on or off through the system's login items, reading their
 * status back each time rather than keeping its own.
 */
#include "core/LaunchAtLogin.h"

#include "core/Logging.h"

namespace ondral {

bool LaunchAtLogin::isEnabled() const
{
    return items_.status() == platform::LoginItems::Status::Enabled;
}

bool LaunchAtLogin::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return enabled;
    try {
        if (enabled)
            items_.registerItem();
        else
            items_.unregisterItem();
    } catch (const platform::LoginItems::Error& error) {
        AppLogger::log(LogLevel::Error, LogCategory::App, [&] {
            return QStringLiteral("Failed to %1 launch at login: %2")
                .arg(enabled ? QStringLiteral("enable") : QStringLiteral("disable"), QString::fromStdString(error.what()));
        });
    }
    // Reread after the attempt, so a caught failure reports the unchanged state.
    return isEnabled();
}

}  // namespace ondral
