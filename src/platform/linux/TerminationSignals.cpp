/*
 * Turns SIGTERM, SIGINT and SIGHUP into received() on the main loop. The constructor makes a
 * nonblocking socket pair, watches its read end with a QSocketNotifier and installs forward() as
 * the handler, which writes the signal number as one byte to the write end. readSignals() drains
 * the read end and emits each byte. The pair is file-level state, so the destructor restores
 * default handling before closing both ends and marking them -1 again.
 */
#include "platform/linux/TerminationSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcSignals, "app.ondral.platform.signals")

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// The handler's only way to the main loop: [0] is read there, [1] written here.
int sockets[2] = {-1, -1};

void forward(int signal)
{
    // errno is saved and restored so that code interrupted by the signal does not see the errno
    // left by write().
    const int saved = errno;
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(sockets[1], &number, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    Q_ASSERT(sockets[0] < 0);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets) != 0) {
        qCWarning(lcSignals) << "Cannot watch for termination signals:" << qt_error_string(errno);
        sockets[0] = sockets[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(sockets[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
    struct sigaction action {};
    action.sa_handler = forward;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND puts default handling back after the first delivery, and SA_RESTART lets system
    // calls interrupted by the handler resume.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    for (const int signal : kSignals)
        ::signal(signal, SIG_DFL);
    delete notifier_;
    ::close(sockets[0]);
    ::close(sockets[1]);
    sockets[0] = sockets[1] = -1;
}

QString TerminationSignals::name(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QString::number(signal);
    }
}

void TerminationSignals::readSignals()
{
    char number = 0;
    while (::read(sockets[0], &number, 1) == 1)
        emit received(number);
}

}  // namespace ondral::platform
