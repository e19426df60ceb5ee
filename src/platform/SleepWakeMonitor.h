#pragma once

#include <QObject>

namespace ondral::platform {

// Tells when the computer has woken from sleep. Main thread only.
class SleepWakeMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The machine's (logind on the system bus).
    static SleepWakeMonitor& system();

signals:
    void didWake();
};

}  // namespace ondral::platform
