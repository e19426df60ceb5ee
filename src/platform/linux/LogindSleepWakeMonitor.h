#pragma once

#include "platform/SleepWakeMonitor.h"

#include <QDBusConnection>

namespace ondral::platform {

// logind's PrepareForSleep(false) on the system bus: the machine has woken.
// Without a system bus or logind (containers, CI) it never reports a wake.
class LogindSleepWakeMonitor final : public SleepWakeMonitor {
    Q_OBJECT
public:
    explicit LogindSleepWakeMonitor(QDBusConnection systemBus, QObject* parent = nullptr);

    bool isListening() const { return listening_; }

private slots:
    void prepareForSleep(bool goingToSleep);

private:
    bool listening_ = false;
};

}  // namespace ondral::platform
