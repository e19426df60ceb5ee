/*
 * Keeps one running instance per user session with a lock file and a local socket named after it.
 * claim() loops until one of these happens: it takes the lock and listens, or it hands its request
 * over the socket and gets an answer, or it runs out of time. A socket that is not listening yet
 * makes it retry every 20 ms. On the primary, serve() reads one line per connection, acknowledges
 * a known request, closes the connection and emits requested(). listen() runs only after the lock
 * is taken, because it removes any socket file left at the path.
 */
#include "app/ApplicationInstance.h"

#include "core/Logging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace ondral {

namespace {

// A request is one short line; anything longer is not ours.
constexpr qint64 kMaximumLine = 64;
// handOver counts a request as taken only when it reads back exactly these bytes, newline
// included.
const QByteArray kAcknowledgement = "ok\n";

void logInfo(const QString& message)
{
    AppLogger::log(LogLevel::Info, LogCategory::App, message);
}

}  // namespace

ApplicationInstance::ApplicationInstance(QString directory, QString name, QObject* parent)
    : QObject(parent), lockPath_(QDir(directory).filePath(name + QStringLiteral(".lock"))),
      socketPath_(QDir(directory).filePath(name + QStringLiteral(".socket"))), lock_(lockPath_)
{
    // The instance runs for as long as the user's session: its lock never
    // goes stale by age, only when its process is gone.
    lock_.setStaleLockTime(0);
}

ApplicationInstance::~ApplicationInstance()
{
    if (server_)
        server_->close();
}

QString ApplicationInstance::standardDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString ApplicationInstance::wireName(Request request)
{
    // OpenSettings falls through to the shared return below, which also covers a value outside the
    // enumeration.
    switch (request) {
    case Request::OpenSettings:
        break;
    case Request::OpenDevelopment:
        return QStringLiteral("open-development");
    case Request::Quit:
        return QStringLiteral("quit");
    }
    return QStringLiteral("open-settings");
}

std::optional<ApplicationInstance::Request> ApplicationInstance::requestFromWire(const QByteArray& line)
{
    // Trimming removes the newline and surrounding whitespace, so "quit\n" matches; beyond that
    // the match is exact, and a different case gives no request.
    const QByteArray word = line.trimmed();
    for (const Request request : {Request::OpenSettings, Request::OpenDevelopment, Request::Quit}) {
        if (word == wireName(request).toLatin1())
            return request;
    }
    return std::nullopt;
}

ApplicationInstance::Role ApplicationInstance::claim(Request request, std::chrono::milliseconds timeout)
{
    // A fresh runtime directory may not have the lock's directory yet, so it is created first.
    QDir().mkpath(QFileInfo(lockPath_).absolutePath());
    QElapsedTimer elapsed;
    elapsed.start();
    while (true) {
        // tryLock(0) never waits; the waiting happens in handOver's connect attempts and in the 20
        // ms sleeps.
        if (lock_.tryLock(0)) {
            listen();
            return Role::Primary;
        }
        if (lock_.error() != QLockFile::LockFailedError) {
            // No lock can be taken here at all (an unwritable directory):
            // run, rather than leave the user without the application.
            AppLogger::log(LogLevel::Error, LogCategory::App,
                           QStringLiteral("Cannot take the instance lock %1; running without it").arg(lockPath_));
            return Role::Primary;
        }
        // For example, with a 3000 ms timeout and 3100 ms elapsed, left is -100 ms and is clamped
        // to 0 below.
        const std::chrono::milliseconds left = timeout - std::chrono::milliseconds(elapsed.elapsed());
        switch (handOver(request, std::max(left, std::chrono::milliseconds(0)))) {
        case HandOver::Taken:
            logInfo(QStringLiteral("Ondral already runs; handed it: %1").arg(wireName(request)));
            return Role::HandedOver;
        case HandOver::NotAnswered:
            return Role::Unanswered;
        case HandOver::NotListening:
            // Starting, or ended meanwhile (its lock is free then): look again.
            if (elapsed.elapsed() >= timeout.count())
                return Role::Unanswered;
            QThread::msleep(20);
            break;
        }
    }
}

void ApplicationInstance::listen()
{
    server_ = new QLocalServer(this);
    // UserAccessOption restricts the socket to the current user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by an instance that ended without closing it.
    QLocalServer::removeServer(socketPath_);
    if (!server_->listen(socketPath_)) {
        AppLogger::log(LogLevel::Error, LogCategory::App,
                       QStringLiteral("Cannot listen on %1 (%2); a second launch cannot reach this one")
                           .arg(socketPath_, server_->errorString()));
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &ApplicationInstance::serve);
}

void ApplicationInstance::serve()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                // A buffer with no newline that is already longer than kMaximumLine can never
                // become a request, so the connection is dropped instead of buffering more.
                if (socket->bytesAvailable() > kMaximumLine)
                    socket->abort();
                return;
            }
            const std::optional<Request> request = requestFromWire(socket->readLine(kMaximumLine + 1));
            if (!request) {
                socket->abort();
                return;
            }
            // The acknowledgement is written and the connection closed before the signal, so the
            // launching process is released whatever the slot does next.
            socket->write(kAcknowledgement);
            socket->disconnectFromServer();
            logInfo(QStringLiteral("A second launch asked for: %1").arg(wireName(*request)));
            emit requested(*request);
        });
    }
}

ApplicationInstance::HandOver ApplicationInstance::handOver(Request request, std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    // Each connect attempt waits at most 200 ms, so claim() returns to tryLock often enough to
    // notice an instance that has ended.
    if (!socket.waitForConnected(std::min(int(timeout.count()), 200)))
        return HandOver::NotListening;
    // It listens, so it runs: its answer is waited for however little of
    // `timeout` the search for it left.
    QElapsedTimer elapsed;
    elapsed.start();
    // left() counts down from kAnswerTimeout since the connection was made; after 9950 ms of
    // waiting, the next read gets only 50 ms.
    const auto left = [&] { return std::max<int>(0, int(kAnswerTimeout.count() - elapsed.elapsed())); };
    socket.write(wireName(request).toLatin1() + '\n');
    QByteArray answer;
    // Reading stops at the first newline, once the answer grows past kMaximumLine bytes, or when
    // no data arrives in the time left.
    while (!answer.contains('\n') && answer.size() <= kMaximumLine && socket.waitForReadyRead(left()))
        answer += socket.readAll();
    // A partial line, extra bytes or no answer at all each count as not answered.
    return answer == kAcknowledgement ? HandOver::Taken : HandOver::NotAnswered;
}

}  // namespace ondral
