// A click on a desktop notification, from the notification server over the
// session bus to what the shell does with it.
#include "app/ShellController.h"

#include "platform/fake/FakeSharedApplication.h"
#include "platform/fake/RecordingURLOpener.h"
#include "platform/linux/FreedesktopNotificationCenter.h"

#include "core/AppNotifications.h"
#include "dictation/TranscriptionEngineError.h"

#include "app/AppFixture.h"
#include "dictation/SessionBus.h"
#include "support/EventLoop.h"
#include "support/FutureResults.h"
#include "update/UpdateFixture.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace ondral;

namespace {

const QString kService = test::NotificationServiceName::kService;

// A notification server on a connection of its own: numbers what it shows
// (a replacement keeps the number of the one it replaces) and lets the test
// click on it.
class ClickableNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    bool published() const { return name_.published(); }

    void emitSignal(const QString& name, const QVariantList& arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(test::NotificationServiceName::kPath, kService, name);
        signal.setArguments(arguments);
        name_.connection().send(signal);
    }
    void click(uint id, const QString& action = QStringLiteral("default"))
    {
        emitSignal(QStringLiteral("ActionInvoked"), {id, action});
    }

    // Of each Notify, in order.
    QList<QStringList> actions;
    QStringList titles;
    QList<uint> ids;

public slots:
    uint Notify(const QString&, uint replacesId, const QString&, const QString& title, const QString&,
                const QStringList& actionList, const QVariantMap&, int)
    {
        actions << actionList;
        titles << title;
        ids << (replacesId != 0 && ids.contains(replacesId) ? replacesId : ++lastId_);
        return ids.last();
    }
    void CloseNotification(uint) {}

private:
    uint lastId_ = 0;
    test::NotificationServiceName name_{this, QStringLiteral("clickable-notifications")};
};

// The notification server of the test's own on the session bus, and the
// application's notification centre talking to it.
class NotificationResponses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ONDRAL_REQUIRE_SESSION_BUS();
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(kService))
            GTEST_SKIP() << "another notification server runs on this session bus";
        ownServer = std::make_unique<ClickableNotificationServer>();
        ASSERT_TRUE(ownServer->published());
    }

    std::unique_ptr<ClickableNotificationServer> ownServer;
    platform::FreedesktopNotificationCenter center{QDBusConnection::sessionBus(), QStringLiteral("Ondral")};
};

// The model over fakes and the shell, answering the notifications of `center`.
struct AnsweringShell {
    explicit AnsweringShell(platform::UserNotificationCenter& center)
        : shell(model, {services.notifications, services.scheduler, application, center, urls},
                {&windows, &windows, &windows})
    {
        shell.launch();
    }

    test::FakeServices services;
    AppModel model{services};
    platform::fake::FakeSharedApplication application;
    platform::fake::RecordingURLOpener urls;
    test::RecordingWindows windows;
    ShellController shell;
};

TEST_F(NotificationResponses, AClickOnAnUpdateNotificationOpensTheSettingsAtItsUpdates)
{
    ClickableNotificationServer& server = *ownServer;
    AnsweringShell app(center);

    const auto show = [&](const QString& identifier, const QVariantMap& userInfo = {}) {
        QFuture<void> shown = center.add({identifier, "Update", "Ondral 2.0 is available.", userInfo, {}, true});
        test::waitUntil([&] { return shown.isFinished(); });
    };
    show("update-available-2.0");                                            // id 1
    show("update-error", {{"url", "https://ondral.example.com/releases"}});  // id 2
    show("update-available-2.1");                                            // id 3
    ASSERT_EQ(server.actions.size(), 3);
    EXPECT_EQ(server.actions[0], (QStringList{"default", "Open"}));

    server.click(3, "other action");  // not the notification itself
    server.emitSignal("NotificationClosed", {1u, 2u});
    server.click(1);  // closed: nothing to answer
    server.click(99); // not ours
    server.click(2);
    server.click(3);
    ASSERT_TRUE(test::waitUntil([&] { return !app.windows.calls.isEmpty(); }));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    test::runLaterTurns();

    EXPECT_EQ(app.windows.calls, QStringList{"settings updates"});
    ASSERT_EQ(app.urls.opened.size(), 1u);
    EXPECT_EQ(app.urls.opened[0], QUrl("https://ondral.example.com/releases"));
}

TEST_F(NotificationResponses, AButtonOfANotificationAnswersWithItsKey)
{
    ClickableNotificationServer& server = *ownServer;
    QStringList answers;
    center.setResponseHandler([&](const platform::UserNotification& notification, const QString& action) {
        answers << notification.identifier + QLatin1Char(' ') + action;
    });

    const auto show = [&](const QString& identifier, const QList<platform::UserNotificationAction>& actions) {
        QFuture<void> shown = center.add({identifier, "Dictation failed", "Server error (500): down", {}, actions});
        test::waitUntil([&] { return shown.isFinished(); });
    };
    show("failed-1", {{"retry", "Retry"}});  // id 1
    show("failed-2", {{"retry", "Retry"}});  // id 2
    ASSERT_EQ(server.actions.size(), 2);
    EXPECT_EQ(server.actions[0], (QStringList{"retry", "Retry"}));

    server.click(1, "delete");  // not one of its buttons
    server.click(1, "retry");
    server.click(1, "retry");  // kept on screen by the server: answerable again
    server.click(2);  // opening it was not offered
    server.click(2, "retry");
    server.emitSignal("NotificationClosed", {1u, 2u});
    server.click(1, "retry");  // closed: nothing to answer
    ASSERT_TRUE(test::waitUntil([&] { return answers.size() == 3; }));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(answers, (QStringList{"failed-1 retry", "failed-1 retry", "failed-2 retry"}));
}

// Opening is offered only where it leads somewhere: an update found, or a
// failed check with its release notes page; a dictation's notice offers its
// Retry alone, and one that only tells offers nothing.
TEST_F(NotificationResponses, OnlyANotificationThatLeadsSomewhereOffersToBeOpened)
{
    ClickableNotificationServer& server = *ownServer;
    AnsweringShell app(center);
    test::FakeServices& services = app.services;
    test::update::ScriptedUpdaters updaters;
    UpdateManager updates{{services.appSettings, center, services.scheduler, services.clock},
                          test::update::testFeed(),
                          {QStringLiteral("1.4.0"), QStringLiteral("57")},
                          updaters.factory(services.defaults)};
    updaters.steps.check.fail(AutoUpdateKit::UpdateError::networkUnavailable());
    ASSERT_TRUE(test::succeeded(updates.checkForUpdates(false)));
    updaters.steps.check.answer(test::update::release("2.1"));
    ASSERT_TRUE(test::succeeded(updates.checkForUpdates(false)));
    services.engine->error = std::make_exception_ptr(TranscriptionEngineError::apiError(500, "down"));
    for (const char* shortcut : {notifications::startRecordingShortcut, notifications::stopRecordingShortcut}) {
        services.notifications.post(QString::fromLatin1(shortcut));
        test::runLaterTurns();
    }
    services.notifications.post(QString::fromLatin1(notifications::showErrorToast), {{"message", "Told, no more."}});
    const std::map<QString, QStringList> expected{
        {"Update Check Failed", {"default", "Open"}},
        {"Ondral Update Available", {"default", "Open"}},
        {"Dictation failed", {"retry", "Retry"}},
        {"Ondral", {}},
    };
    ASSERT_TRUE(test::waitUntil([&] {
        return std::all_of(expected.begin(), expected.end(), [&](const auto& e) { return server.titles.contains(e.first); });
    })) << server.titles.join(", ").toStdString();
    for (const auto& [title, actions] : expected)
        EXPECT_EQ(server.actions[server.titles.indexOf(title)], actions) << title.toStdString();
}

// A failed dictation's Retry, chosen while the next dictation records, sends
// the failed recording again at once; the recording goes on.
TEST_F(NotificationResponses, ARetryChosenWhileRecordingSendsTheFailedRecordingAtOnce)
{
    ClickableNotificationServer& server = *ownServer;
    AnsweringShell app(center);
    test::FakeServices& services = app.services;
    const TranscriptionCoordinator& coordinator = app.model.transcription();
    const auto press = [&](const char* shortcut) {
        services.notifications.post(QString::fromLatin1(shortcut));
        test::runLaterTurns();
    };

    services.engine->error = std::make_exception_ptr(TranscriptionEngineError::apiError(500, "down"));
    press(notifications::startRecordingShortcut);
    press(notifications::stopRecordingShortcut);
    ASSERT_TRUE(test::waitUntil([&] { return server.titles.count("Dictation failed") == 1; }));
    const uint failed = server.ids[server.titles.indexOf("Dictation failed")];

    services.engine->error = nullptr;
    press(notifications::startRecordingShortcut);
    ASSERT_EQ(coordinator.state().kind(), TranscriptionState::Kind::Recording);
    server.click(failed, "retry");
    ASSERT_TRUE(test::waitUntil([&] { return services.engine->recordings.size() == 2; }));
    EXPECT_EQ(services.engine->recordings[1].fileURL(), services.engine->recordings[0].fileURL());
    EXPECT_TRUE(test::waitUntil([&] { return services.paste->pasted.size() == 1; }));
    EXPECT_EQ(coordinator.state().kind(), TranscriptionState::Kind::Recording);
    EXPECT_EQ(server.titles.count("Dictation failed"), 1);
}

}  // namespace

#include "NotificationResponseTest.moc"
