/*
 * Turns logind's PrepareForSleep signal on the system bus into didWake(). The constructor
 * subscribes once, and only the signal's false value, sent after resume, is passed on. When the
 * bus is missing or the subscription fails, the constructor logs why and the monitor stays silent;
 * isListening() tells which case holds.
 */
#include "platform/linux/LogindSleepWakeMonitor.h"

#include <QDBusError>
#include <QLoggingCategory>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcSleep, "app.ondral.platform.sleep")

}  // namespace

LogindSleepWakeMonitor::LogindSleepWakeMonitor(QDBusConnection systemBus, QObject* parent) : SleepWakeMonitor(parent)
{
    if (!systemBus.isConnected()) {
        qCInfo(lcSleep) << "No system bus; waking from sleep goes unnoticed:" << systemBus.lastError().message();
        return;
    }
    listening_ = systemBus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                   QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    if (!listening_)
        qCInfo(lcSleep) << "Cannot listen to logind; waking from sleep goes unnoticed:" << systemBus.lastError().message();
}

SleepWakeMonitor& SleepWakeMonitor::system()
{
    // One monitor per process, subscribed to the system bus on first use.
    static LogindSleepWakeMonitor monitor(QDBusConnection::systemBus());
    return monitor;
}

void LogindSleepWakeMonitor::prepareForSleep(bool goingToSleep)
{
    // True is sent just before suspending, and nothing is reported then.
    if (goingToSleep)
        return;
    qCDebug(lcSleep) << "Woke from sleep";
    emit didWake();
}

}  // namespace ondral::platform
