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
    // Answers the oldest Notify not answered yet.
    void answer(uint id)
    {
        if (!pending_.isEmpty())
            name_.connection().send(pending_.takeFirst().createReply(id));
    }
    // The user closed notification `id`.
    void closeByUser(uint id) { emitSignal(QStringLiteral("NotificationClosed"), {id, 2u}); }
    // The user pressed the action `action` of notification `id`.
    void invoke(uint id, const QString& action) { emitSignal(QStringLiteral("ActionInvoked"), {id, action}); }

    QVariantList received;  // the arguments of the last Notify
    QList<QVariantList> notified;  // of every Notify, in order
    QStringList capabilities;
    QList<uint> closed;  // the ids CloseNotification was asked for

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        received = {appName, replacesId, icon, summary, body, actions, hints, expireTimeout};
        notified << received;
        setDelayedReply(true);
        pending_ << message();
        return 0;
    }
    void CloseNotification(uint id) { closed << id; }

private:
    void emitSignal(const QString& name, const QVariantList& arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(test::NotificationServiceName::kPath, kService, name);
        signal.setArguments(arguments);
        name_.connection().send(signal);
    }

    QList<QDBusMessage> pending_;
    test::NotificationServiceName name_{this, QStringLiteral("fake-notifications")};
};

// Counts the notification server's ActionInvoked signals as this process
// hears them: once one is counted, the centre has heard it too.
class ActionsHeard : public QObject {
    Q_OBJECT

public:
    ActionsHeard()
    {
        connected = QDBusConnection::sessionBus().connect(kService, test::NotificationServiceName::kPath, kService,
                                                          QStringLiteral("ActionInvoked"), this,
                                                          SLOT(heard(uint, QString)));
    }

    bool connected = false;
    int count = 0;

public slots:
    void heard(uint, const QString&) { ++count; }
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

// A server may send a response only to the process that showed the
// notification, so at quit each one still offering a response (a Retry,
// opening it) is shown again as it was, under its id, offering none: once
// the server has named it, for one still on its way. What is shown after
// offers none, and no response is answered any more.
TEST(FreedesktopNotifications, WithdrawnActionsLeaveEachNotificationAsItWasWithoutThem)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    FakeNotificationServer server;
    ASSERT_TRUE(server.published());
    server.capabilities = {QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions")};
    ActionsHeard heard;
    ASSERT_TRUE(heard.connected);
    platform::FreedesktopNotificationCenter center(QDBusConnection::sessionBus(), QStringLiteral("Ondral"));
    QStringList answers;
    center.setResponseHandler([&](const platform::UserNotification& notification, const QString& action) {
        answers << notification.identifier + QLatin1Char(' ') + action;
    });
    // The arguments of the Notify that shows `notification`, and its future.
    const auto notify = [&](const platform::UserNotification& notification) {
        const qsizetype before = server.notified.size();
        QFuture<void> added = center.add(notification);
        EXPECT_TRUE(test::waitUntil([&] { return server.notified.size() == before + 1; }));
        return std::pair(server.notified.value(before), added);
    };
    const auto show = [&](const platform::UserNotification& notification, uint id) {
        const auto [arguments, added] = notify(notification);
        server.answer(id);
        EXPECT_TRUE(test::waitUntil([added = added] { return added.isFinished(); }));
        return arguments;
    };
    const auto withoutActions = [](QVariantList arguments, uint id) {
        arguments[1] = id;
        arguments[5] = QStringList();
        return arguments;
    };
    const platform::UserNotificationAction retry{QStringLiteral("retry"), QStringLiteral("Retry")};
    const QVariantList failed =
        show({QStringLiteral("dictation-failed-1"), QStringLiteral("Dictation failed"),
              QStringLiteral("Server error (500): <down>\nThe recording is kept at /tmp/recording_1.m4a."), {}, {retry}},
             7);
    const QVariantList update = show({QStringLiteral("update-available"), QStringLiteral("Ondral Update Available"),
                                      QStringLiteral("Ondral 2.0 is available."), {}, {}, true},
                                     8);
    show({QStringLiteral("told"), QStringLiteral("Told"), QStringLiteral("Nothing to answer.")}, 9);
    const QVariantList onItsWay = notify({QStringLiteral("dictation-failed-2"), QStringLiteral("Dictation failed"),
                                          QStringLiteral("Network error"), {}, {retry}})
                                      .first;
    ASSERT_EQ(failed.value(5).toStringList(), (QStringList{"retry", "Retry"}));
    ASSERT_EQ(onItsWay.value(5).toStringList(), (QStringList{"retry", "Retry"}));

    QFuture<void> withdrawn = center.withdrawActions();
    ASSERT_TRUE(test::waitUntil([&] { return server.notified.size() == 6; }));
    EXPECT_EQ(server.notified[4], withoutActions(failed, 7));
    EXPECT_EQ(server.notified[5], withoutActions(update, 8));
    server.answer(10);  // the one on its way
    ASSERT_TRUE(test::waitUntil([&] { return server.notified.size() == 7; }));
    EXPECT_EQ(server.notified[6], withoutActions(onItsWay, 10));
    server.answer(7);
    server.answer(8);
    test::waitUntil([] { return false; }, 50ms);
    EXPECT_FALSE(withdrawn.isFinished()) << "the server has not answered every replacement";
    server.answer(10);
    ASSERT_TRUE(test::waitUntil([&] { return withdrawn.isFinished(); }));

    const QVariantList after = show({QStringLiteral("dictation-failed-3"), QStringLiteral("Dictation failed"),
                                     QStringLiteral("Network error"), {}, {retry}, true},
                                    11);
    EXPECT_EQ(after.value(5).toStringList(), QStringList());
    for (const uint id : {7u, 8u, 10u, 11u})
        server.invoke(id, id == 8 ? QStringLiteral("default") : QStringLiteral("retry"));
    ASSERT_TRUE(test::waitUntil([&] { return heard.count == 4; }));
    EXPECT_EQ(answers, QStringList());
    EXPECT_EQ(server.notified.size(), 8);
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
