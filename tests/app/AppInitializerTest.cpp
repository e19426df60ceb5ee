/*
 * Tests the start-up sequence that AppInitializer runs over an AppModel built on
 * test::FakeServices, where time moves only when the fake scheduler is advanced. The fixture
 * observes the notifications start-up may post and records each one as elapsed milliseconds, name,
 * and the joined "type" and "message" values, so one expected list pins both order and timing.
 * run() advances the scheduler in 50 ms steps and drains later event-loop turns after each step,
 * so delayed posts land at their exact time. Each test calls initialize() first, then drives
 * activation, wake or a posted check request to see how shortcuts and messages follow.
 */
#include "app/AppInitializer.h"

#include "core/AppNotifications.h"
#include "platform/fake/FakeSharedApplication.h"
#include "platform/fake/FakeSleepWakeMonitor.h"

#include "app/AppFixture.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using platform::HotKeyService;

namespace {

class StartupTest : public ::testing::Test {
public:
    StartupTest()
    {
        // Observers are attached in the constructor, before any test calls initialize(), so a post
        // made during that call is already recorded; requestPermissionCheck is not observed here.
        for (const char* name : {notifications::showErrorToast, notifications::showPermissionAlert,
                                 notifications::openOnboardingWindow, notifications::openTranscriptionWindow,
                                 notifications::menuBarVisibilityChanged}) {
            services.notifications.observe(QString::fromLatin1(name), &services.notifications,
                                           [this](const platform::Notification& n) {
                                               // Type and message are joined with no separator, and
                                               // the whole line is trimmed, so a post with neither
                                               // reads "0 menuBarVisibilityChanged" with no
                                               // trailing spaces; an alert with type
                                               // "accessibility" reads "1000 showPermissionAlert
                                               // accessibility".
                                               const QStringList values = {n.userInfo.value("type").toString(),
                                                                           n.userInfo.value("message").toString()};
                                               posted << QStringLiteral("%1 %2 %3")
                                                             .arg(elapsedMs())
                                                             .arg(n.name, values.join(QString()))
                                                             .trimmed();
                                           });
        }
    }

    // The fake clock's monotonic time cut to whole milliseconds, used as the first field of every
    // recorded post.
    qint64 elapsedMs() const { return std::chrono::duration_cast<std::chrono::milliseconds>(services.clock.monotonic()).count(); }

    // Lets `by` pass, running the later turns of the event loop on the way.
    void run(std::chrono::milliseconds by = 0ms)
    {
        test::runLaterTurns();
        // Steps are 50 ms: run(1500ms) makes 30 steps, and a `by` that isn't a multiple of 50 is
        // rounded up, e.g. 120ms gives three steps, 150 ms in all.
        for (auto step = 0ms; step < by; step += 50ms) {
            services.scheduler.advance(50ms);
            test::runLaterTurns();
        }
    }

    // Counts register calls, not registrations: one registration of the shortcuts adds two, for
    // the toggle and Cycle Presets.
    std::size_t registrations() const { return services.hotKeys.registerCalls.size(); }

    test::FakeServices services;
    AppModel model{services};
    platform::fake::FakeSharedApplication application;
    platform::fake::FakeSleepWakeMonitor sleepWake;
    // The initializer is given the fixture's application and sleep/wake monitor, so tests trigger
    // activation and wake through those two members.
    AppInitializer initializer{model, {services.microphone, services.accessibility, services.notifications,
                                       services.scheduler, application, sleepWake}};
    QStringList posted;
};

TEST_F(StartupTest, TheSequenceFollowsTheSettingsAndPermissions)
{
    using Authorization = platform::MicrophoneAuthorization;
    // A case defaults to completed onboarding, both permissions granted and the "hud" style shown
    // in the menu bar, and states only what differs from that.
    struct Case {
        const char* name;
        bool onboardingCompleted = true;
        Authorization microphone = Authorization::Authorized;
        bool accessibility = true;
        QString style = "hud";
        bool alwaysVisible = false;
        bool showInMenuBar = true;
        QStringList posted = {};
        bool registered = true;
        bool firstLaunch = false;
    };
    const std::vector<Case> cases{
        {.name = "first launch: onboarding asked for, nothing else shown",
         .onboardingCompleted = false,
         .posted = {"300 openOnboardingWindow"},
         .firstLaunch = true},
        {.name = "all granted", .posted = {"0 menuBarVisibilityChanged"}},
        {.name = "microphone not determined",
         .microphone = Authorization::NotDetermined,
         .posted = {"0 menuBarVisibilityChanged", "1000 showPermissionAlert microphone"}},
        {.name = "microphone denied, Accessibility missing",
         .microphone = Authorization::Denied,
         .accessibility = false,
         .posted = {"0 menuBarVisibilityChanged", "1000 showPermissionAlert both"},
         .registered = false},
        {.name = "Accessibility missing",
         .accessibility = false,
         .posted = {"0 menuBarVisibilityChanged", "1000 showPermissionAlert accessibility"},
         .registered = false},
        {.name = "always-visible compact window",
         .style = "compact",
         .alwaysVisible = true,
         .posted = {"800 openTranscriptionWindow"}},
        {.name = "compact, not always visible, no menu-bar presence", .style = "compact", .showInMenuBar = false},
        {.name = "the registered default style", .style = "full", .alwaysVisible = true,
         .posted = {"0 menuBarVisibilityChanged"}},
    };
    // Each case builds its own services, model and application so no state carries between cases;
    // only the sleep/wake monitor is the fixture's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeServices fresh;
        fresh.appSettings.setOnboardingCompleted(c.onboardingCompleted);
        fresh.appSettings.setInterfaceStyle(c.style);
        fresh.appSettings.setAlwaysVisibleInCompact(c.alwaysVisible);
        fresh.appSettings.setShowInMenuBar(c.showInMenuBar);
        fresh.microphone.status = c.microphone;
        fresh.accessibility.trusted = c.accessibility;
        AppModel freshModel(fresh);
        platform::fake::FakeSharedApplication app;
        AppInitializer sequence(freshModel, {fresh.microphone, fresh.accessibility, fresh.notifications, fresh.scheduler,
                                             app, sleepWake});
        QStringList seen;
        // Unlike the fixture's observer, this one records the type but not the message, and does
        // not watch showErrorToast.
        for (const char* name : {notifications::showPermissionAlert, notifications::openOnboardingWindow,
                                 notifications::openTranscriptionWindow, notifications::menuBarVisibilityChanged}) {
            fresh.notifications.observe(QString::fromLatin1(name), &fresh.notifications,
                                        [&](const platform::Notification& n) {
                                            seen << QStringLiteral("%1 %2 %3")
                                                        .arg(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                 fresh.clock.monotonic())
                                                                 .count())
                                                        .arg(n.name, n.userInfo.value("type").toString())
                                                        .trimmed();
                                        });
        }

        sequence.initialize();
        // 40 steps of 50 ms give two seconds, past the latest expected post at 1000 ms.
        for (int i = 0; i < 40; ++i)
            fresh.scheduler.advance(50ms);

        // For example, an undetermined microphone gives the menu-bar post at 0 and the
        // "microphone" alert at 1000.
        EXPECT_EQ(seen, c.posted);
        EXPECT_TRUE(freshModel.isInitialized());
        EXPECT_EQ(freshModel.isFirstLaunch(), c.firstLaunch);
        EXPECT_EQ(fresh.shortcuts.shortcutsRegistered(), c.registered);
        // Registered once, by the set-up; never again at the regular start.
        EXPECT_EQ(fresh.hotKeys.registerCalls.size(), c.registered ? 2u : 0u) << "the toggle and Cycle Presets";
        // Only a first launch brings the application forward, and it does so with a single
        // activate call.
        EXPECT_EQ(app.calls, c.firstLaunch ? QStringList{"activate"} : QStringList{});
    }
}

TEST_F(StartupTest, TheAutomaticUpdateCheckRunsWhenSwitchedOnAndAnUpdateManagerExists)
{
    // Both switches on gives one automatic check; turning off either the setting or the manager
    // gives none.
    for (const auto& [automatic, manager, calls] :
         std::vector<std::tuple<bool, bool, QStringList>>{{true, true, {"automatic check"}},
                                                          {false, true, {}},
                                                          {true, false, {}}}) {
        // The constructor flag decides whether the fake services provide an update manager.
        test::FakeServices fresh(manager);
        fresh.appSettings.setAutomaticUpdateCheck(automatic);
        AppModel freshModel(fresh);
        platform::fake::FakeSharedApplication app;
        // A temporary initializer is checked straight after initialize() with no time run, so the
        // check has to be asked for within that call.
        AppInitializer(freshModel, {fresh.microphone, fresh.accessibility, fresh.notifications, fresh.scheduler, app,
                                    sleepWake})
            .initialize();
        EXPECT_EQ(fresh.updates.calls, calls) << automatic << manager;
    }
}

TEST_F(StartupTest, ARefusedRegistrationIsToldAndTheModelIsInitializedAnyway)
{
    services.appSettings.setOnboardingCompleted(true);
    // Shift+Command+R is refused as already taken, so the toggle cannot be registered.
    services.hotKeys.refusals[{HotkeyKit::KeyCode::R, HotKeyService::Command | HotKeyService::Shift}] =
        HotKeyService::kCombinationTaken;
    test::LogCapture log;

    initializer.initialize();
    run(1500ms);

    EXPECT_TRUE(model.isInitialized());
    EXPECT_FALSE(services.shortcuts.shortcutsRegistered());
    // The manager tells which shortcut and why, once; the start-up adds nothing.
    EXPECT_EQ(posted, (QStringList{"0 showErrorToast Recording Toggle shortcut: Shift+Super+R does not work: Another "
                                   "program already uses this combination. You can choose another on the Shortcuts "
                                   "page of Ondral's settings.",
                                   "0 menuBarVisibilityChanged"}));
    // The refusal is logged under the "app" category exactly once, even though the model is still
    // marked initialized.
    EXPECT_EQ(log->messages("app").filter("Shortcuts initialized; some were refused").size(), 1);
}

TEST_F(StartupTest, RunsOnceAndWatchesThePermissionOnce)
{
    services.appSettings.setOnboardingCompleted(true);
    services.accessibility.trusted = false;
    initializer.initialize();
    // The second call must change nothing: the expected posts below appear only once.
    initializer.initialize();
    run(1500ms);
    EXPECT_EQ(posted, (QStringList{"0 menuBarVisibilityChanged", "1000 showPermissionAlert accessibility"}));

    // Granted later: one activation, one registration and one message.
    posted.clear();
    services.accessibility.trusted = true;
    // After run(1500ms) the clock is at 1500, so two activations with the permission now granted
    // give one registration and one toast at 1500 + 100 = 1600.
    application.becomeActive();
    application.becomeActive();
    run(300ms);
    EXPECT_EQ(registrations(), 2u) << "one registration: the toggle and Cycle Presets";
    EXPECT_EQ(posted, (QStringList{"1600 showErrorToast Keyboard shortcuts are now active!"}));
}

TEST_F(StartupTest, ANewlyGrantedPermissionRegistersTheShortcutsAfterEachKindOfCheck)
{
    struct Case {
        const char* name;
        std::function<void(StartupTest&)> trigger;
        qint64 registeredAt;  // ms after the trigger
    };
    // Delays are measured from the trigger: 100 ms after activation or a posted check request, 600
    // ms after a wake.
    const std::vector<Case> cases{
        {"became active", [](StartupTest& t) { t.application.becomeActive(); }, 100},
        {"woke from sleep", [](StartupTest& t) { t.sleepWake.wake(); }, 600},
        {"asked to check",
         [](StartupTest& t) { t.services.notifications.post(notifications::requestPermissionCheck); }, 100},
    };
    services.appSettings.setOnboardingCompleted(true);
    services.accessibility.trusted = false;
    initializer.initialize();
    run(1500ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first withdraws the permission and has the manager re-read it, so the
        // following grant is seen as new rather than unchanged.
        services.accessibility.trusted = false;
        services.shortcuts.checkAccessibilityPermissions();
        posted.clear();
        const std::size_t before = registrations();
        const qint64 start = elapsedMs();

        services.accessibility.trusted = true;
        c.trigger(*this);
        // 1000 ms covers the longest delay, the 600 ms after a wake.
        run(1000ms);

        EXPECT_EQ(registrations(), before + 2) << "one registration: the toggle and Cycle Presets";
        // For "became active" the start is 1500, so the expected line begins with 1600.
        EXPECT_EQ(posted, QStringList{QStringLiteral("%1 showErrorToast Keyboard shortcuts are now active!")
                                          .arg(start + c.registeredAt)});
        EXPECT_TRUE(services.shortcuts.hasAccessibilityPermissions());
    }
}

TEST_F(StartupTest, AWithdrawnOrUnchangedPermissionOnlyUpdatesTheFlag)
{
    initializer.initialize();
    // With no argument, run() only drains pending turns and does not advance the clock.
    run();
    ASSERT_TRUE(services.shortcuts.hasAccessibilityPermissions());
    const std::size_t before = registrations();

    // First an activation with nothing changed, then one after the permission is withdrawn;
    // neither may register again or post a toast.
    application.becomeActive();
    run(500ms);
    services.accessibility.trusted = false;
    application.becomeActive();
    run(500ms);

    EXPECT_FALSE(services.shortcuts.hasAccessibilityPermissions());
    EXPECT_EQ(registrations(), before);
    EXPECT_TRUE(services.shortcuts.shortcutsRegistered()) << "registered shortcuts are not removed here";
    EXPECT_FALSE(posted.join(' ').contains("showErrorToast"));
}

}  // namespace
