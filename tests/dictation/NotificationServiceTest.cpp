#include "dictation/SessionBus.h"
#include "platform/linux/FreedesktopNotificationCenter.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

const QString kService = test::NotificationServiceName::kService;

// A notification server on a bus connection of its own that answers only when told.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    bool published() const { return name_.published(); }
    void answer(uint id) { name_.connection().send(pending_.createReply(id)); }
    // The user closed notification `id`.
    void closeByUser(uint id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(test::NotificationServiceName::kPath, kService,
                                                         QStringLiteral("NotificationClosed"));
        signal.setArguments({id, 2u});
        name_.connection().send(signal);
    }

    QVariantList received;  // the arguments of the last Notify
    QStringList capabilities;
    QList<uint> closed;  // the ids CloseNotification was asked for

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        received = {appName, replacesId, icon, summary, body, actions, hints, expireTimeout};
        setDelayedReply(true);
        pending_ = message();
        return 0;
    }
    void CloseNotification(uint id) { closed << id; }

private:
    QDBusMessage pending_;
    test::NotificationServiceName name_{this, QStringLiteral("fake-notifications")};
};

const platform::UserNotification kNotification{QStringLiteral("6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70"),
                                               QStringLiteral("Ondral can't paste on this display"),
                                               QStringLiteral("Copied text to clipboard.")};

// The application's desktop file name while a test runs.
class DesktopFileName {
public:
    explicit DesktopFileName(const QString& name) : previous_(QGuiApplication::desktopFileName())
    {
        QGuiApplication::setDesktopFileName(name);
    }
    ~DesktopFileName() { QGuiApplication::setDesktopFileName(previous_); }

private:
    QString previous_;
};

// The notification names the application's desktop entry and its icon,
// installed under the entry's name, as desktop applications do.
TEST(FreedesktopNotifications, AddReturnsBeforeTheServerAnswers)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    FakeNotificationServer server;
    ASSERT_TRUE(server.published());
    const DesktopFileName desktopEntry(QStringLiteral("com.tessaro.Ondral"));
    platform::FreedesktopNotificationCenter center(QDBusConnection::sessionBus(), QStringLiteral("Ondral"));

    QFuture<void> added = center.add(kNotification);
    ASSERT_TRUE(test::waitUntil([&] { return !server.received.isEmpty(); }));
    EXPECT_EQ(server.received,
              (QVariantList{QStringLiteral("Ondral"), 0u, QStringLiteral("com.tessaro.Ondral"), kNotification.title,
                            kNotification.body, QStringList(),
                            QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("com.tessaro.Ondral")}}, -1}));
    test::waitUntil([] { return false; }, 50ms);
    EXPECT_FALSE(added.isFinished());

    server.answer(1);
    ASSERT_TRUE(test::waitUntil([&] { return added.isFinished(); }));
    EXPECT_NO_THROW(added.waitForFinished());
}

// Told again, a notice takes the place of the one still shown instead of
// piling up; one the user closed is shown anew.
TEST(FreedesktopNotifications, ANotificationReplacesTheOneShownUnderItsIdentifier)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    FakeNotificationServer server;
    ASSERT_TRUE(server.published());
    platform::FreedesktopNotificationCenter center(QDBusConnection::sessionBus(), QStringLiteral("Ondral"));
    center.setResponseHandler([](const platform::UserNotification&, const QString&) {});
    const auto show = [&](const QString& identifier, uint serverId) {
        server.received.clear();
        QFuture<void> added = center.add({identifier, QStringLiteral("Title"), QStringLiteral("Body")});
        EXPECT_TRUE(test::waitUntil([&] { return !server.received.isEmpty(); }));
        const uint replaced = server.received.value(1).toUInt();
        server.answer(serverId);
        EXPECT_TRUE(test::waitUntil([&] { return added.isFinished(); }));
        return replaced;
    };

    EXPECT_EQ(show(QStringLiteral("shortcuts-unavailable"), 7), 0u);
    EXPECT_EQ(show(QStringLiteral("another"), 8), 0u);
    EXPECT_EQ(show(QStringLiteral("shortcuts-unavailable"), 7), 7u);
    EXPECT_EQ(show(QStringLiteral("shortcuts-unavailable"), 7), 7u);

    server.closeByUser(7);
    test::waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(show(QStringLiteral("shortcuts-unavailable"), 9), 0u);
    EXPECT_EQ(show(QStringLiteral("another"), 8), 8u);
}

// A body is shown as written whatever the server does with markup.
TEST(FreedesktopNotifications, ABodyIsShownAsWrittenWhetherOrNotTheServerReadsMarkup)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    FakeNotificationServer server;
    ASSERT_TRUE(server.published());
    platform::FreedesktopNotificationCenter center(QDBusConnection::sessionBus(), QStringLiteral("Ondral"));
    const QString body = QStringLiteral("<h1>Bad gateway</h1><img src=x><b>BOLD</b> & \"more\"");
    const struct {
        QStringList capabilities;
        QString sent;
    } cases[] = {
        {{QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions")}, body.toHtmlEscaped()},
        {{QStringLiteral("body"), QStringLiteral("actions")}, body},
        {{}, body},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capabilities.join(u',').toStdString());
        server.capabilities = c.capabilities;
        server.received.clear();
        QFuture<void> added = center.add({kNotification.identifier, QStringLiteral("<b>title</b>"), body});
        ASSERT_TRUE(test::waitUntil([&] { return !server.received.isEmpty(); }));
        EXPECT_EQ(server.received.value(4).toString(), c.sent);
        EXPECT_EQ(server.received.value(3).toString(), QStringLiteral("<b>title</b>"));  // the summary is never markup
        server.answer(1);
        ASSERT_TRUE(test::waitUntil([&] { return added.isFinished(); }));
    }
}

// One notice per identifier on screen: a notification replaces the one
// shown with its identifier, once the server has named that one, and remove()
// takes it off the screen.
TEST(FreedesktopNotifications, ANotificationReplacesTheOneShownWithItsIdentifierAndCanBeWithdrawn)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    FakeNotificationServer server;
    ASSERT_TRUE(server.published());
    platform::FreedesktopNotificationCenter center(QDBusConnection::sessionBus(), QStringLiteral("Ondral"));
    const auto notified = [&](const QString& title) {
        return test::waitUntil([&] { return server.received.value(3).toString() == title; });
    };
    const auto replacesId = [&] { return server.received.value(1).toUInt(); };

    center.add({QStringLiteral("refused"), QStringLiteral("first"), QStringLiteral("body")});
    ASSERT_TRUE(notified("first"));
    EXPECT_EQ(replacesId(), 0u);
    // Asked before the server has named the first, the second waits for its name.
    center.add({QStringLiteral("refused"), QStringLiteral("second"), QStringLiteral("body")});
    test::waitUntil([] { return false; }, 50ms);
    EXPECT_EQ(server.received.value(3).toString(), "first");
    server.answer(7);
    ASSERT_TRUE(notified("second"));
    EXPECT_EQ(replacesId(), 7u);
    server.answer(7);

    center.add({QStringLiteral("other"), QStringLiteral("other"), QStringLiteral("body")});
    ASSERT_TRUE(notified("other"));
    EXPECT_EQ(replacesId(), 0u) << "another identifier is a notification of its own";
    server.answer(8);

    center.remove(QStringLiteral("refused"));
    center.remove(QStringLiteral("never shown"));
    ASSERT_TRUE(test::waitUntil([&] { return !server.closed.isEmpty(); }));
    test::waitUntil([] { return false; }, 50ms);
    EXPECT_EQ(server.closed, QList<uint>{7u});
    // Once withdrawn, its identifier shows a new notification.
    center.add({QStringLiteral("refused"), QStringLiteral("third"), QStringLiteral("body")});
    ASSERT_TRUE(notified("third"));
    EXPECT_EQ(replacesId(), 0u);
    server.answer(9);
}

// What the test services' bus offers is what the tests put there: nothing
// installed on the machine is started on demand.
TEST(TestSessionBus, StartsNoServiceOnDemand)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    EXPECT_EQ(QDBusConnection::sessionBus().interface()->activatableServiceNames().value(),
              QStringList{QStringLiteral("org.freedesktop.DBus")});
}

TEST(FreedesktopNotifications, FailsWhenNoServerRuns)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus->isServiceRegistered(kService) || bus->activatableServiceNames().value().contains(kService))
        GTEST_SKIP() << "a notification server runs or can be started on this session bus";
    platform::FreedesktopNotificationCenter center(QDBusConnection::sessionBus(), QStringLiteral("Ondral"));

    QFuture<void> added = center.add(kNotification);
    ASSERT_TRUE(test::waitUntil([&] { return added.isFinished(); }));
    EXPECT_THROW(added.waitForFinished(), platform::UserNotificationCenter::Error);
}

}  // namespace

#include "NotificationServiceTest.moc"
