/*
 * Tests the update manager, which turns the app's settings and the feed into the library's
 * configuration, builds a facade through a factory, copies the facade's state at each polling
 * tick, and posts notifications about checks and installs. Most tests drive the fixture's scripted
 * steps: a step either answers, fails, or holds a future that the test finishes later, while
 * scheduler.advance() and settle() stand in for the passing of time. The manager is created on the
 * first call to manager(), so any setting changed before that call shapes its first configuration;
 * restartUpdates() builds a new facade from the settings as they are at that moment. The last
 * tests cover reading the feed and the version from bundle values, and the standard factory.
 */
#include "UpdateFixture.h"

#include "platform/Bundle.h"
#include "support/FutureResults.h"
#include "support/LogCapture.h"

#include <QSignalSpy>

using namespace ondral;
using namespace ondral::test::update;
using namespace std::chrono_literals;
using AutoUpdateKit::UpdateChannel;
using AutoUpdateKit::UpdateError;
using AutoUpdateKit::UpdatePolicy;
using ondral::test::succeeded;

namespace {

class UpdateManagerTest : public UpdateFixture {};

// Only the exact lowercase "beta" selects the beta channel; every other text, "Beta" and the empty
// one included, falls back to stable, and prerelease is allowed only for beta.
TEST_F(UpdateManagerTest, SettingsMapOntoTheLibrarysConfiguration)
{
    struct Case {
        QString channel;
        UpdateChannel expected;
    };
    for (const Case& c : {Case{"beta", UpdateChannel::beta}, Case{"stable", UpdateChannel::stable},
                          Case{"Beta", UpdateChannel::stable}, Case{"alpha", UpdateChannel::stable},
                          Case{"nightly", UpdateChannel::stable}, Case{"", UpdateChannel::stable}}) {
        SCOPED_TRACE(c.channel.toStdString());
        settings.setUpdateChannel(c.channel);
        const auto configuration = UpdateManager::makeUpdateConfiguration(settings, feed);
        EXPECT_EQ(configuration.updateChannel, c.expected);
        EXPECT_EQ(configuration.allowPrerelease, c.expected == UpdateChannel::beta);
    }

    // The registered defaults.
    auto configuration = UpdateManager::makeUpdateConfiguration(settings, feed);
    EXPECT_EQ(configuration.feedURL, feed.feedURL);
    EXPECT_EQ(configuration.publicKey, feed.publicKey);
    EXPECT_EQ(configuration.updatePolicy, UpdatePolicy::automatic);
    // One day, in seconds, is the default check interval.
    EXPECT_EQ(configuration.checkInterval, 86400.0);
    EXPECT_FALSE(configuration.automaticDownload);
    EXPECT_FALSE(configuration.automaticInstall);
    EXPECT_TRUE(configuration.showReleaseNotes);
    EXPECT_FALSE(configuration.allowDowngrade);

    settings.setAutomaticUpdateCheck(false);
    settings.setAutomaticUpdateDownload(true);
    settings.setUpdateCheckIntervalSeconds(7200.5);
    configuration = UpdateManager::makeUpdateConfiguration(settings, feed);
    // With automatic checks off, the policy becomes manual; the automatic download setting is
    // carried over, but installation stays off.
    EXPECT_EQ(configuration.updatePolicy, UpdatePolicy::manual);
    EXPECT_TRUE(configuration.automaticDownload);
    EXPECT_FALSE(configuration.automaticInstall);
    // The interval is passed through unrounded: 7200.5 stays 7200.5.
    EXPECT_EQ(configuration.checkInterval, 7200.5);
}

TEST_F(UpdateManagerTest, CreationSetsUpTheFacadeThePollingAndTheCheckTimer)
{
    // The capture is set up before the first manager() call so it catches the message logged at
    // creation; the test feed has an empty public key.
    test::LogCapture log;
    ASSERT_NE(manager().updater(), nullptr);
    // A feed without a signing key is said plainly.
    ASSERT_EQ(log->messages(QStringLiteral("updates")).size(), 1);
    EXPECT_TRUE(log->messages(QStringLiteral("updates")).first().contains("NOT signature-checked"));
    EXPECT_EQ(configurations.size(), 1u);
    EXPECT_TRUE(manager().hasUpdateCheckTimer());
    EXPECT_NE(manager().updater()->checkTimer(), nullptr);  // the facade's own automatic checks
    // The manual scheduler holds exactly these two, which gives later tests a baseline to compare
    // against.
    EXPECT_EQ(scheduler.pendingCount(), 2u);                 // the polling and the check timer
}

TEST_F(UpdateManagerTest, WithoutAutomaticChecksOnlyRequestsCheck)
{
    settings.setAutomaticUpdateCheck(false);
    ASSERT_NE(manager().updater(), nullptr);
    EXPECT_FALSE(manager().hasUpdateCheckTimer());
    EXPECT_EQ(manager().updater()->checkTimer(), nullptr);
    // Three days is far past the one-day default interval, yet no check runs, because without
    // automatic checks there is no check timer.
    scheduler.advance(std::chrono::hours(24 * 3));
    EXPECT_EQ(steps.check.calls, 0);

    // A check on request still works, and still says when nothing is new.
    steps.check.answer(std::nullopt);
    // A check that is not silent and finds nothing posts "no-update-available".
    EXPECT_TRUE(succeeded(manager().checkForUpdates(false)));
    EXPECT_EQ(posted(), QStringList{"no-update-available"});
}

TEST_F(UpdateManagerTest, ABuildWithoutAFeedChecksNothing)
{
    // Replaced before the first manager() call, so the manager starts without a feed: no facade,
    // nothing scheduled, no configuration built.
    feed = UpdateFeed{};
    EXPECT_FALSE(manager().isConfigured());
    EXPECT_EQ(manager().updater(), nullptr);
    EXPECT_FALSE(manager().hasUpdateCheckTimer());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_TRUE(configurations.empty());

    // Nothing was checked, so nothing is claimed either.
    EXPECT_TRUE(succeeded(manager().checkForUpdates(false)));
    // A restart without a feed builds no facade either.
    manager().restartUpdates();
    EXPECT_TRUE(configurations.empty());
    EXPECT_TRUE(notifications.added.empty());
}

TEST_F(UpdateManagerTest, TheFacadesStateReachesTheManagerAtTheNextPolling)
{
    steps.check.hold();
    manager().updater()->checkForUpdates();
    EXPECT_TRUE(manager().updater()->isCheckingForUpdates());
    EXPECT_FALSE(manager().isCheckingForUpdates());
    // The manager sees the facade's state only at a polling tick: at 499 ms it has not yet seen
    // the check, and at 500 ms it has.
    scheduler.advance(499ms);
    EXPECT_FALSE(manager().isCheckingForUpdates());
    scheduler.advance(1ms);
    EXPECT_TRUE(manager().isCheckingForUpdates());

    steps.check.held->addResult(release("2.1"));
    steps.check.held->finish();
    // Finishing the held future delivers the 2.1 release; settle() runs the queued work and then
    // one polling tick, which copies the result, the check date and the end of the check.
    settle();
    EXPECT_FALSE(manager().isCheckingForUpdates());
    ASSERT_TRUE(manager().availableUpdate());
    EXPECT_EQ(manager().availableUpdate()->version, "2.1");
    EXPECT_TRUE(manager().lastCheckDate());

    // Each polling announces the error and the progress again, not what is unchanged.
    QSignalSpy errors(&manager(), &UpdateManager::lastErrorChanged);
    QSignalSpy progress(&manager(), &UpdateManager::downloadProgressChanged);
    QSignalSpy available(&manager(), &UpdateManager::availableUpdateChanged);
    QSignalSpy checking(&manager(), &UpdateManager::isCheckingForUpdatesChanged);
    // 1500 ms is three ticks of 500 ms; the error and progress signals fire at each tick, while
    // availability and checking, which did not change, stay silent.
    scheduler.advance(1500ms);
    EXPECT_EQ(errors.count(), 3);
    EXPECT_EQ(progress.count(), 3);
    EXPECT_EQ(available.count(), 0);
    EXPECT_EQ(checking.count(), 0);
}

// A scheduled check is skipped while the last completed one is recent.
struct GuardCase {
    const char* name;
    // The same value sets both the tick of the manager's own timer and how long the test advances
    // the scheduler.
    double interval;         // seconds between the manager's ticks
    bool checkedAtStart;     // a check completed just after the manager started
    int checksAtFirstTick;   // checks run by the first tick
    // How far the test's clock starts behind the wall clock; because the facade stamps its checks
    // with the wall clock, 2 hours makes the last check look like it happened in the future.
    std::chrono::seconds clockBehindWall{0};
};

class ScheduledCheckGuard : public UpdateFixture, public ::testing::WithParamInterface<GuardCase> {
protected:
    // The parameter is already available in the constructor, which is where the fixture's clock
    // has to be given its start.
    ScheduledCheckGuard() : UpdateFixture(QDateTime::currentDateTimeUtc().addSecs(-GetParam().clockBehindWall.count())) {}
};

TEST_P(ScheduledCheckGuard, RunsTheFirstTickOnlyWhenNoCheckIsRecent)
{
    const GuardCase& c = GetParam();
    settings.setUpdateCheckIntervalSeconds(c.interval);
    steps.check.answer(std::nullopt);
    // Made only after the interval and the answer are set, so its timer uses the interval of this
    // case.
    manager();
    if (c.checkedAtStart) {
        EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
        settle();
        ASSERT_TRUE(manager().lastCheckDate());
    }
    const int before = steps.check.calls;
    // The facade's own timer (a real one, a day long here at least) never fires in this test.
    scheduler.advance(std::chrono::milliseconds(static_cast<qint64>(c.interval * 1000)));
    QCoreApplication::processEvents();
    EXPECT_EQ(steps.check.calls - before, c.checksAtFirstTick);
    EXPECT_TRUE(notifications.added.empty());  // a scheduled check never says "up to date"
}

// Taken together, these cases place the recency limit between 3599 s and 3601 s of the manual
// clock. A check stamped 2 hours ahead still counts as recent at the 3601 s tick, since by the
// clock it is not yet in the past.
INSTANTIATE_TEST_SUITE_P(
    UpdateManager, ScheduledCheckGuard,
    ::testing::Values(GuardCase{"NoCheckYet", 60, false, 1}, GuardCase{"Checked3599sAgo", 3599, true, 0},
                      GuardCase{"CheckedAnHourAgo", 3601, true, 1},
                      GuardCase{"CheckInTheFuture", 3601, true, 0, std::chrono::hours(2)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateManagerTest, NotificationTextsAndIdentifiers)
{
    // A release found, a check with nothing new, a failure, and an installation.
    steps.check.answer(release("2.1"));
    EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
    steps.check.answer(std::nullopt);
    // The new facade forgets 2.1, so the nothing-found check that follows can say "up to date"
    // again.
    manager().restartUpdates();  // a new facade: nothing known any more
    settle();
    EXPECT_TRUE(succeeded(manager().checkForUpdates(false)));
    steps.check.fail(UpdateError::networkUnavailable());
    EXPECT_TRUE(succeeded(manager().checkForUpdates(false)));
    steps.install.answer(0);
    // Answering the install step with 0 completes it, which posts "update-completed" and clears
    // the available update.
    EXPECT_TRUE(succeeded(manager().updater()->installUpdate(release("2.1"), "/tmp/2.1-42.zip")));

    ASSERT_EQ(notifications.added.size(), 4u);
    const QVariantMap noInfo;
    // Only the error notification carries the changelog URL, so that opening it leads to the web
    // page.
    const QVariantMap changelog{{"url", "https://updates.example.invalid/changelog"}};
    // Opening leads to the update and to the release notes; the others only tell.
    const bool opens = true;
    const std::vector<platform::UserNotification> expected{
        {"update-available-2.1", "Ondral Update Available", "Version 2.1 is now available", noInfo, {}, opens},
        {"no-update-available", "Ondral is Up to Date", "You're running the latest version (1.4.0 (57))", noInfo},
        {"update-error", "Update Check Failed", "Tap to view latest updates on the web", changelog, {}, opens},
        {"update-completed", "Ondral Updated", "Restart the app to complete the update", noInfo},
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(notifications.added[i], expected[i]) << i;
    ASSERT_TRUE(manager().lastError());
    EXPECT_EQ(manager().lastError()->code(), UpdateError::Code::networkUnavailable);
    EXPECT_FALSE(manager().availableUpdate());  // cleared by the installation
}

// A failed check leads to the release notes only where there is a web page
// to open: without one, opening it would do nothing.
TEST_F(UpdateManagerTest, AFailedCheckOffersToBeOpenedOnlyWithAReleaseNotesPage)
{
    // An https page, a file URL and no URL at all; the error notification can be opened only for
    // the https page.
    for (const char* changelog : {"https://updates.example.invalid/changelog", "file:///usr/share/doc/ondral", ""}) {
        SCOPED_TRACE(changelog);
        feed.changelogURL = QString::fromUtf8(changelog);
        // A local manager, built from this iteration's feed; the fixture's lazily made manager is
        // not used here.
        UpdateManager manager{{settings, notifications, scheduler, clock}, feed, version, updaterFactory()};
        // Cleared after construction, so only this iteration's notifications are counted.
        notifications.added.clear();
        steps.check.fail(UpdateError::networkUnavailable());
        EXPECT_TRUE(succeeded(manager.checkForUpdates(false)));
        ASSERT_EQ(posted(), QStringList{"update-error"});
        EXPECT_EQ(notifications.added[0].opens, feed.changelogURL.startsWith("https:"));
    }
}

TEST_F(UpdateManagerTest, WithoutUpdateNotificationsOnlyTheAnswersToTheUserRemain)
{
    // Turned off before the manager exists: the available-release and error notifications are
    // dropped, while the installation's and the explicit check's answer are still posted.
    settings.setShowUpdateNotifications(false);
    steps.check.answer(release("2.1"));
    EXPECT_TRUE(succeeded(manager().checkForUpdates(false)));
    steps.check.fail(UpdateError::invalidManifest());
    EXPECT_TRUE(succeeded(manager().checkForUpdates(false)));
    steps.install.answer(0);
    EXPECT_TRUE(succeeded(manager().updater()->installUpdate(release("2.1"), "/tmp/2.1-42.zip")));
    manager().restartUpdates();
    steps.check.answer(std::nullopt);
    EXPECT_TRUE(succeeded(manager().checkForUpdates(false)));
    EXPECT_EQ(posted(), (QStringList{"update-completed", "no-update-available"}));
    EXPECT_TRUE(manager().lastError());  // the error is still recorded for the page
}

TEST_F(UpdateManagerTest, UpToDateIsSaidOnlyAfterACheckThatCompletedWithoutAnError)
{
    // Silent: never.
    steps.check.answer(std::nullopt);
    // A silent check that finds nothing says nothing.
    EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
    EXPECT_TRUE(notifications.added.empty());

    // A failed check reports its error, not "up to date".
    steps.check.fail(UpdateError::networkUnavailable());
    EXPECT_TRUE(succeeded(manager().checkForUpdates(false)));
    EXPECT_EQ(posted(), QStringList{"update-error"});

    // A check that finds a release announces it, and nothing else.
    notifications.added.clear();
    steps.check.answer(release("2.1"));
    EXPECT_TRUE(succeeded(manager().checkForUpdates(false)));
    EXPECT_EQ(posted(), QStringList{"update-available-2.1"});

    // A release already known is not "up to date" either, even when this check finds nothing.
    notifications.added.clear();
    // Once 2.1 is known, a check that finds nothing posts no "up to date", since an update is
    // still waiting.
    steps.check.answer(std::nullopt);
    EXPECT_TRUE(succeeded(manager().checkForUpdates(false)));
    EXPECT_TRUE(notifications.added.empty());
}

TEST_F(UpdateManagerTest, ACheckAskedForWhileOneRunsAnswersWhenThatOneEnds)
{
    steps.check.hold();
    manager().updater()->checkForUpdates();
    // Asked while the facade's own check is held: it starts no second check and stays unfinished
    // until the held one ends.
    const QFuture<void> asked = manager().checkForUpdates(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked.isFinished());
    EXPECT_EQ(steps.check.calls, 1);

    steps.check.held->addResult(std::nullopt);
    steps.check.held->finish();
    EXPECT_TRUE(succeeded(asked));
    EXPECT_EQ(posted(), QStringList{"no-update-available"});
}

TEST_F(UpdateManagerTest, ACheckCutShortByARestartSaysNothing)
{
    steps.check.hold();
    const QFuture<void> asked = manager().checkForUpdates(false);
    // Dropping the held check still completes the asked future successfully, and nothing is
    // posted.
    manager().restartUpdates();  // checks are dropped with their facade
    EXPECT_TRUE(succeeded(asked));
    EXPECT_TRUE(notifications.added.empty());
}

TEST_F(UpdateManagerTest, ASkippedVersionIsNotAnnouncedUntilANewerOneAppears)
{
    steps.check.answer(release("2.1"));
    EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
    settle();
    ASSERT_TRUE(manager().availableUpdate());
    // skipVersion stores the version under the library's key in the same defaults object the
    // window writes to, so both paths agree.
    manager().updater()->skipVersion("2.1");  // what the update window writes, in the same place
    EXPECT_EQ(defaults.stringValue(AutoUpdateKit::AutoUpdater::kSkippedVersionKey), "2.1");
    settle();
    EXPECT_FALSE(manager().availableUpdate());  // no badge

    notifications.added.clear();
    // Two more checks still return 2.1, and the skip keeps both of them quiet.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
        settle();
    }
    EXPECT_TRUE(notifications.added.empty());
    EXPECT_FALSE(manager().availableUpdate());

    // A newer version is not covered by the skip and is announced again.
    steps.check.answer(release("2.1.1"));
    EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
    settle();
    EXPECT_EQ(posted(), QStringList{"update-available-2.1.1"});
    ASSERT_TRUE(manager().availableUpdate());
    EXPECT_EQ(manager().availableUpdate()->version, "2.1.1");
}

TEST_F(UpdateManagerTest, ARestartClearsWhatTheFormerFacadeKnewAndLeavesOneOfEach)
{
    steps.check.answer(release("2.1"));
    EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
    steps.check.fail(UpdateError::networkUnavailable());
    EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
    settle();
    ASSERT_TRUE(manager().availableUpdate());
    ASSERT_TRUE(manager().lastError());

    // Ten restarts build ten more configurations (11 in all), yet the scheduler still holds only
    // two entries, so each restart replaces the former timers rather than adding new ones.
    for (int i = 0; i < 10; ++i)
        manager().restartUpdates();
    scheduler.advance(UpdateManager::kStatePollingInterval);
    EXPECT_FALSE(manager().availableUpdate());
    EXPECT_FALSE(manager().lastError());
    EXPECT_FALSE(manager().lastCheckDate());
    EXPECT_EQ(configurations.size(), 11u);
    EXPECT_EQ(scheduler.pendingCount(), 2u);  // one polling, one check timer

    settings.setAutomaticUpdateCheck(false);
    // A restart after turning checks off leaves only the polling, and the new facade's policy is
    // manual.
    manager().restartUpdates();
    EXPECT_EQ(scheduler.pendingCount(), 1u);  // the polling alone
    EXPECT_FALSE(manager().hasUpdateCheckTimer());
    EXPECT_EQ(manager().updater()->configuration().updatePolicy, UpdatePolicy::manual);
}

TEST_F(UpdateManagerTest, ARestartWaitsUntilTheDownloadHasEnded)
{
    steps.download.hold();
    const QFuture<void> download = manager().updater()->downloadUpdate(release("2.1"));
    settle();
    ASSERT_TRUE(manager().isDownloading());
    AutoUpdateKit::AutoUpdater* downloading = manager().updater();

    settings.setAutomaticUpdateDownload(true);
    // Asked while the held download runs: the restart is deferred, and for 2 s the same facade and
    // the single configuration remain.
    manager().restartUpdates();
    EXPECT_TRUE(manager().isRestartPending());
    scheduler.advance(2s);
    EXPECT_EQ(manager().updater(), downloading);
    EXPECT_EQ(configurations.size(), 1u);
    EXPECT_FALSE(download.isFinished());

    steps.download.held->addResult(QStringLiteral("/tmp/2.1-42.zip"));
    steps.download.held->finish();
    EXPECT_TRUE(succeeded(download));
    // Once the download has finished, the deferred restart runs and builds the second
    // configuration, which picks up the download setting changed in between.
    settle();
    EXPECT_FALSE(manager().isRestartPending());
    ASSERT_EQ(configurations.size(), 2u);
    EXPECT_TRUE(configurations.back().automaticDownload);
    EXPECT_EQ(scheduler.pendingCount(), 2u);
}

TEST(UpdateFeed, ReadsTheBuildSettingsAndLeavesOutWhatCannotBeUsed)
{
    struct Case {
        const char* name;
        QVariantMap info;
        QString feedURL;
        QString changelogURL;
        bool logged = false;  // a value that is there but cannot be used is logged
    };
    // Placeholders left unsubstituted and a non-text value are dropped without a log, while a URL
    // that is there but unusable (plain http, no host, a file page) is dropped and logged.
    const std::vector<Case> cases{
        {"configured",
         {{"UPDATE_FEED_URL", "https://updates.example.com/updates.json"},
          {"UPDATE_CHANGELOG_URL", "https://example.com/changelog"}},
         "https://updates.example.com/updates.json", "https://example.com/changelog"},
        {"unset build variables", {{"UPDATE_FEED_URL", "$(UPDATE_FEED_URL)"}, {"UPDATE_CHANGELOG_URL", "$(UPDATE_CHANGELOG_URL)"}}, "", ""},
        {"missing", {}, "", ""},
        {"plain http feed", {{"UPDATE_FEED_URL", "http://updates.example.com/updates.json"}}, "", "", true},
        {"no host", {{"UPDATE_FEED_URL", "https:///updates.json"}}, "", "", true},
        {"not a text", {{"UPDATE_FEED_URL", 42}}, "", ""},
        {"changelog not a web page", {{"UPDATE_CHANGELOG_URL", "file:///etc/passwd"}}, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        const UpdateFeed feed = UpdateFeed::fromBundle(platform::Bundle(c.info));
        EXPECT_EQ(feed.feedURL.toString(), c.feedURL);
        EXPECT_EQ(feed.isConfigured(), !c.feedURL.isEmpty());
        EXPECT_EQ(feed.changelogURL, c.changelogURL);
        EXPECT_EQ(!log->messages(QStringLiteral("updates")).isEmpty(), c.logged);
    }

    const QString pem = "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEA\n-----END PUBLIC KEY-----";
    EXPECT_EQ(UpdateFeed::fromBundle(platform::Bundle({{"UPDATE_PUBLIC_KEY", pem}})).publicKey, pem);
    // A public key that is still a placeholder is read as empty; any other text is kept exactly as
    // given.
    EXPECT_EQ(UpdateFeed::fromBundle(platform::Bundle({{"UPDATE_PUBLIC_KEY", "$(UPDATE_PUBLIC_KEY)"}})).publicKey, "");
}

TEST(ApplicationVersion, IsUnknownWhereTheBundleLacksAText)
{
    const ApplicationVersion full = ApplicationVersion::fromBundle(
        platform::Bundle({{"CFBundleShortVersionString", "1.4.0"}, {"CFBundleVersion", "57"}}));
    EXPECT_EQ(full.version, "1.4.0");
    EXPECT_EQ(full.build, "57");
    const ApplicationVersion partial =
        ApplicationVersion::fromBundle(platform::Bundle({{"CFBundleShortVersionString", "1.4.0"}, {"CFBundleVersion", 57}}));
    // A build value that is not a text makes the build "Unknown", even when the version is a text.
    EXPECT_EQ(partial.build, "Unknown");
    EXPECT_EQ(ApplicationVersion::fromBundle(platform::Bundle({})).version, "Unknown");
}

TEST(StandardUpdater, NeverInstallsAndKeepsTheSkippedVersionInTheUserDefaults)
{
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    const AppSettings settings(defaults, loginItems, "test");
    const auto make = UpdateManager::standardUpdaterFactory(defaults);
    auto configuration = UpdateManager::makeUpdateConfiguration(settings, testFeed());
    configuration.automaticInstall = true;  // even when asked to
    const std::unique_ptr<AutoUpdateKit::AutoUpdater> updater = make(configuration);

    // The future still completes successfully, but the facade records an installation failure,
    // even though automatic installation was asked for.
    EXPECT_TRUE(succeeded(updater->installUpdate(release("2.1"), "/tmp/2.1-42.zip")));
    ASSERT_TRUE(updater->lastError());
    EXPECT_EQ(updater->lastError()->code(), UpdateError::Code::installationFailed);

    updater->skipVersion("2.1");
    EXPECT_EQ(defaults.stringValue(AutoUpdateKit::AutoUpdater::kSkippedVersionKey), "2.1");
    updater->clearSkippedVersion();
    // Clearing the skip removes the key from the defaults altogether, rather than storing an empty
    // text.
    EXPECT_FALSE(defaults.storedObject(AutoUpdateKit::AutoUpdater::kSkippedVersionKey).isValid());
}

}  // namespace
