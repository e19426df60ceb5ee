/*
 * Tests NotificationCenter. An observer is registered with a name, a context QObject and a
 * callback. post hands a Notification with its userInfo map to observers of that name. A post on
 * the main thread calls back before post returns. A post from another thread is delivered later on
 * the main thread, so that test polls with waitUntil.
 */
#include "platform/NotificationCenter.h"

#include "support/EventLoop.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using ondral::platform::Notification;
using ondral::platform::NotificationCenter;

TEST(NotificationCenter, DeliversByNameWithUserInfoUntilTheContextIsGone)
{
    NotificationCenter center;
    auto context = std::make_unique<QObject>();
    QList<Notification> seen;
    center.observe(QStringLiteral("presetChanged"), context.get(), [&](const Notification& n) { seen.append(n); });

    center.post(QStringLiteral("presetChanged"));
    center.post(QStringLiteral("somethingElse"));
    center.post(QStringLiteral("presetChanged"), {{QStringLiteral("message"), QStringLiteral("hi")}});
    ASSERT_EQ(seen.size(), 2);  // synchronous on the posting (main) thread
    EXPECT_EQ(seen[1].userInfo.value(QStringLiteral("message")).toString(), QStringLiteral("hi"));

    // Destroying the context drops the observer; later posts no longer reach the callback.
    context.reset();
    center.post(QStringLiteral("presetChanged"));
    EXPECT_EQ(seen.size(), 2);
}

TEST(NotificationCenter, PostsFromAnotherThreadArriveOnTheMainThread)
{
    NotificationCenter center;
    QObject context;
    QThread* deliveredOn = nullptr;
    center.observe(QStringLiteral("n"), &context, [&](const Notification&) { deliveredOn = QThread::currentThread(); });

    std::unique_ptr<QThread> worker(QThread::create([&] { center.post(QStringLiteral("n")); }));
    worker->start();
    // Joining the worker guarantees the post was issued before polling for its delivery.
    worker->wait();
    ASSERT_TRUE(ondral::test::waitUntil([&] { return deliveredOn != nullptr; }));
    // The callback ran on the test's own thread, not the worker.
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}
