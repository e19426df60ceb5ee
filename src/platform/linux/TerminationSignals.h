#pragma once

#include <QObject>

class QSocketNotifier;

namespace ondral::platform {

// SIGTERM, SIGINT and SIGHUP reach the main loop as received(), so the
// application can quit the way it does when the user asks it to (a session
// logging out, `kill`, Ctrl+C in a terminal). A signal handler may do next to
// nothing: it only writes the signal's number into a socket pair that the main
// loop watches. Each signal is caught once; a second one of the same kind ends
// the process as usual, so a quit that hangs can still be interrupted.
// At most one instance at a time, made on the main thread.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;  // the signals' default handling is back

    // "SIGTERM", "SIGINT", "SIGHUP", else the number.
    static QString name(int signal);

signals:
    void received(int signal);

private:
    void readSignals();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ondral::platform
