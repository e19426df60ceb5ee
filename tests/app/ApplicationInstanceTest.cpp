#include "app/ApplicationInstance.h"

#include "support/EventLoop.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace ondral;
using namespace std::chrono_literals;
using Request = ApplicationInstance::Request;
using Role = ApplicationInstance::Role;

namespace {

// A later launch in a thread of its own: claim() blocks until the running
// instance, served by this thread's event loop, has answered. That loop
// stands still for `busy` first, as a busy instance's does.
Role claimFromAnotherLaunch(const QString& directory, Request request, std::chrono::milliseconds timeout = 3s,
                            std::chrono::milliseconds busy = 0ms)
{
    Role role = Role::Primary;
    std::unique_ptr<QThread> launch(QThread::create([&] {
        ApplicationInstance later(directory, QStringLiteral("app"));
        role = later.claim(request, timeout);
    }));
    launch->start();
    QThread::msleep(static_cast<unsigned long>(busy.count()));
    test::waitUntil([&] { return launch->isFinished(); });
    launch->wait();
    return role;
}

TEST(ApplicationInstance, ALaterLaunchHandsItsRequestToTheRunningOne)
{
    QTemporaryDir directory;
    ApplicationInstance running(directory.path(), QStringLiteral("app"));
    ASSERT_EQ(running.claim(Request::OpenSettings), Role::Primary);
    QSignalSpy requested(&running, &ApplicationInstance::requested);

    const Request asked[] = {Request::OpenSettings, Request::OpenDevelopment, Request::Quit};
    for (const Request request : asked)
        EXPECT_EQ(claimFromAnotherLaunch(directory.path(), request), Role::HandedOver);
    ASSERT_TRUE(test::waitUntil([&] { return requested.count() == 3; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(requested[i][0].value<Request>(), asked[i]);

    // One that listens runs: it is waited for even when its event loop
    // stands still for longer than the later launch looks for one.
    EXPECT_EQ(claimFromAnotherLaunch(directory.path(), Request::Quit, 300ms, 1s), Role::HandedOver);
    ASSERT_TRUE(test::waitUntil([&] { return requested.count() == 4; }));
}

TEST(ApplicationInstance, TheLockOfAnEndedInstanceIsTakenOver)
{
    QTemporaryDir directory;
    {
        ApplicationInstance ended(directory.path(), QStringLiteral("app"));
        ASSERT_EQ(ended.claim(Request::OpenSettings), Role::Primary);
    }
    // One that crashed: its lock names a process that is gone, its socket file stays.
    QFile lock(directory.filePath("app.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("999999\nondral\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile socket(directory.filePath("app.socket"));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();

    ApplicationInstance next(directory.path(), QStringLiteral("app"));
    EXPECT_EQ(next.claim(Request::OpenSettings, 500ms), Role::Primary);
    EXPECT_EQ(claimFromAnotherLaunch(directory.path(), Request::OpenSettings), Role::HandedOver);
}

TEST(ApplicationInstance, AnInstanceThatDoesNotAnswerIsReportedNotJoined)
{
    QTemporaryDir directory;
    // Holds the lock but never listens (hung, or of an incompatible version).
    QFile lock(directory.filePath("app.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(qint64(::getpid())) + "\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    ApplicationInstance later(directory.path(), QStringLiteral("app"));
    EXPECT_EQ(later.claim(Request::OpenSettings, 300ms), Role::Unanswered);
}

TEST(ApplicationInstance, OnlyKnownRequestsAreTaken)
{
    QTemporaryDir directory;
    ApplicationInstance running(directory.path(), QStringLiteral("app"));
    ASSERT_EQ(running.claim(Request::OpenSettings), Role::Primary);
    QSignalSpy requested(&running, &ApplicationInstance::requested);

    for (const QByteArray& line : {QByteArray("rm -rf /\n"), QByteArray(200, 'x'), QByteArray("open-settings extra\n")}) {
        QLocalSocket client;
        client.connectToServer(directory.filePath("app.socket"));
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write(line);
        client.flush();
        test::waitUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }, 1s);
        EXPECT_EQ(client.readAll(), QByteArray()) << line.left(20).toStdString();
    }
    EXPECT_EQ(requested.count(), 0);

    EXPECT_EQ(ApplicationInstance::requestFromWire(" quit \n"), Request::Quit);
    EXPECT_EQ(ApplicationInstance::requestFromWire("open-settings"), Request::OpenSettings);
    EXPECT_EQ(ApplicationInstance::requestFromWire("open-development"), Request::OpenDevelopment);
    EXPECT_EQ(ApplicationInstance::requestFromWire("QUIT"), std::nullopt);
}

}  // namespace
