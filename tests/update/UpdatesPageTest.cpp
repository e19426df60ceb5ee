/*
 * Tests the Updates section of the settings window over the fixture's settings and update manager.
 * The page is built lazily on first use, so a test can change the feed before the page sees it.
 * Animations are switched off for each test, so rows appear and vanish at once. The page follows
 * the facade through polling, which settle() and scheduler.advance() drive. configurations records
 * every facade configuration the manager makes, one per restart of the updates.
 */
#include "UpdateFixture.h"

#include "update/UpdateWindow.h"
#include "update/UpdatesSettingsSection.h"

#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/SettingsToggle.h"
#include "overlay/CustomButtonStyle.h"
#include "support/FutureResults.h"

#include <QLabel>
#include <QPushButton>

using namespace ondral;
using namespace ondral::test::update;
using AutoUpdateKit::UpdateError;
using AutoUpdateKit::UpdatePolicy;
using ondral::test::succeeded;

namespace {

class UpdatesPageTest : public UpdateFixture {
protected:
    // Animations are restored afterwards so later tests run with the default.
    UpdatesPageTest() { SettingsKitUI::setAnimationsEnabled(false); }
    ~UpdatesPageTest() override { SettingsKitUI::setAnimationsEnabled(true); }

    // Created on first call, not in the constructor; a test that changes the fixture before
    // calling it gets a page built from the changed state.
    UpdatesSettingsSection& page()
    {
        if (!page_)
            page_ = std::make_unique<UpdatesSettingsSection>(settings, manager());
        return *page_;
    }

    // Unlike the window test's helper, a missing widget quietly yields null here.
    template <typename W = QWidget>
    W* child(const char* name)
    {
        return page().findChild<W*>(QString::fromLatin1(name));
    }
    // Whether `name` is part of the page as shown.
    bool shows(const char* name)
    {
        const QWidget* widget = child(name);
        return widget && widget->isVisibleTo(&page());
    }
    QString description(const char* row) { return child<SettingsKitUI::SettingsRow>(row)->descriptionLabel()->text(); }
    // Clicks the switch inside the toggle, taking the same path a user's click does.
    void flip(const char* toggle) { child<SettingsKitUI::SettingsToggle>(toggle)->toggleSwitch()->click(); }

    std::unique_ptr<UpdatesSettingsSection> page_;
};

TEST_F(UpdatesPageTest, ABuildWithoutAFeedSaysUpdatesAreNotConfigured)
{
    // The feed is emptied before the page first exists, so the page is built for a build without a
    // feed.
    feed = UpdateFeed{};
    EXPECT_EQ(description("versionRow"), "Ondral 1.4.0 (57)");
    EXPECT_EQ(description("notConfiguredRow"), "Updates are not configured for this build.");
    EXPECT_FALSE(shows("automaticUpdateCheck"));
    EXPECT_FALSE(shows("checkForUpdatesButton"));
    // With no feed, no facade is ever configured.
    EXPECT_TRUE(configurations.empty());
}

TEST_F(UpdatesPageTest, TheVersionRowOffersACheckUntilAnUpdateIsKnown)
{
    EXPECT_EQ(description("versionRow"), "Ondral 1.4.0 (57)");
    EXPECT_TRUE(shows("checkForUpdatesButton"));
    EXPECT_FALSE(shows("updateAvailableButton"));
    EXPECT_FALSE(shows("lastErrorRow"));
    EXPECT_FALSE(page().showsUpdateStatus());

    // The button waits for its check, up-to-date notification included.
    steps.check.hold();
    auto* check = child<StyledButton>("checkForUpdatesButton");
    check->click();
    EXPECT_TRUE(page().isCheckingForUpdates());
    EXPECT_FALSE(check->isEnabled());
    steps.check.held->addResult(std::nullopt);
    steps.check.held->finish();
    ASSERT_TRUE(test::waitUntil([&] { return !page().isCheckingForUpdates(); }));
    EXPECT_TRUE(check->isEnabled());
    // The button's check counts as asked by the user, so its up-to-date result posts a
    // notification.
    EXPECT_EQ(posted(), QStringList{"no-update-available"});

    // A check the facade runs on its own disables it too, once mirrored.
    steps.check.hold();
    manager().updater()->checkForUpdates();
    // The facade's own check reaches the page only once the manager polls it, which settle drives.
    settle();
    EXPECT_FALSE(check->isEnabled());
    // Answering with a release replaces the check button with the update-available one and shows
    // the available-update row.
    steps.check.held->addResult(release("2.1"));
    steps.check.held->finish();
    settle();

    EXPECT_TRUE(shows("updateAvailableButton"));
    EXPECT_FALSE(shows("checkForUpdatesButton"));
    EXPECT_TRUE(page().showsUpdateStatus());
    EXPECT_TRUE(shows("availableUpdateRow"));
    EXPECT_EQ(description("availableUpdateRow"), "Version 2.1 is ready to install");
    EXPECT_FALSE(shows("downloadRow"));
}

TEST_F(UpdatesPageTest, TheLastErrorShowsInItsOwnWords)
{
    // The page is created first so it is already watching when the failing check runs.
    page();
    steps.check.fail(UpdateError::unsupportedSystemVersion("13", "Debian GNU/Linux 12 (bookworm)"));
    EXPECT_TRUE(succeeded(manager().checkForUpdates(false)));
    settle();
    ASSERT_TRUE(shows("lastErrorRow"));
    EXPECT_EQ(description("lastErrorRow"), "This update requires version 13 or later of your Linux distribution. "
                                           "Current version: Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(posted(), QStringList{"update-error"});  // and never "up to date"

    // A later successful check clears the error row.
    steps.check.answer(std::nullopt);
    EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
    settle();
    EXPECT_FALSE(shows("lastErrorRow"));
}

TEST_F(UpdatesPageTest, ARunningDownloadShowsItsProgress)
{
    page();
    steps.download.hold();
    // A download started straight on the facade, with no release known to the page, still opens
    // the status group, but with none of its rows.
    manager().updater()->downloadUpdate(release("2.1"));
    settle();
    // Downloading, with no update known and no progress yet: the group, empty.
    EXPECT_TRUE(page().showsUpdateStatus());
    EXPECT_FALSE(shows("availableUpdateRow"));
    EXPECT_FALSE(shows("downloadRow"));

    // 999 of 1000 bytes, a fraction of 0.999, is shown as "99%", so the percentage is never
    // rounded up to 100 before the download ends.
    AutoUpdateKit::DownloadProgress progress{999, 1000, 0.999, std::nullopt, std::nullopt};
    manager().didUpdateDownloadProgress(*manager().updater(), progress);
    EXPECT_TRUE(shows("downloadRow"));
    EXPECT_EQ(child<QLabel>("downloadPercent")->text(), "99%");

    steps.download.held->addResult(QStringLiteral("/tmp/2.1-42.zip"));
    steps.download.held->finish();
    settle();
    // Once the download ends, the status group hides again.
    EXPECT_FALSE(page().showsUpdateStatus());
}

TEST_F(UpdatesPageTest, EachSwitchRestartsTheUpdatesOnce)
{
    page();
    // Building the page configures the updates once.
    ASSERT_EQ(configurations.size(), 1u);

    // Each flip restarts the updates exactly once, adding one configuration; the manual policy
    // also drops the check timer, which the automatic policy brings back.
    flip("automaticUpdateCheck");
    EXPECT_FALSE(settings.automaticUpdateCheck());
    ASSERT_EQ(configurations.size(), 2u);
    EXPECT_EQ(configurations.back().updatePolicy, UpdatePolicy::manual);
    EXPECT_FALSE(manager().hasUpdateCheckTimer());

    flip("automaticUpdateCheck");
    ASSERT_EQ(configurations.size(), 3u);
    EXPECT_EQ(configurations.back().updatePolicy, UpdatePolicy::automatic);
    EXPECT_TRUE(manager().hasUpdateCheckTimer());

    // What the former facade knew is gone from the page within half a second.
    steps.check.answer(release("2.1"));
    EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
    // The failing second check leaves the facade with both a known release and an error, so both
    // rows are showing before the restart.
    steps.check.fail(UpdateError::networkUnavailable());
    EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
    settle();
    ASSERT_TRUE(shows("updateAvailableButton"));
    ASSERT_TRUE(shows("lastErrorRow"));
    // The restart takes effect at once, but the page drops the old facade's state only on its next
    // poll, hence the advance before checking.
    flip("automaticUpdateDownload");
    ASSERT_EQ(configurations.size(), 4u);
    EXPECT_TRUE(configurations.back().automaticDownload);
    scheduler.advance(UpdateManager::kStatePollingInterval);
    EXPECT_FALSE(shows("updateAvailableButton"));
    EXPECT_FALSE(shows("lastErrorRow"));
    EXPECT_FALSE(page().showsUpdateStatus());
}

TEST_F(UpdatesPageTest, TheUpdateOpensInASheetThatClosesWhenTheUpdateIsGone)
{
    // The answer is scripted before the page exists, so the user check below finds "2.1".
    steps.check.answer(release("2.1"));
    page();
    EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
    child<StyledButton>("updateAvailableButton")->click();
    QPointer<QDialog> sheet = page().updateSheet();
    ASSERT_TRUE(sheet);
    auto* view = sheet->findChild<UpdateView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model().manifest().version, "2.1");
    // Asking for details while a sheet is open keeps that same sheet rather than opening another.
    child<StyledButton>("viewDetailsButton")->click();  // one sheet at a time
    EXPECT_EQ(page().updateSheet(), sheet);

    // "Skip This Version" ends the sheet, and the update is no longer offered.
    view->findChild<QPushButton*>("skipButton")->click();
    // The sheet closes through queued events, so they are processed before checking that it is
    // gone.
    QCoreApplication::processEvents();
    settle();
    EXPECT_FALSE(page().updateSheet());
    EXPECT_FALSE(shows("updateAvailableButton"));

    // A sheet open when the settings change is closed with the update it showed.
    steps.check.answer(release("2.2"));
    EXPECT_TRUE(succeeded(manager().checkForUpdates(true)));
    // Opens the sheet directly for the newly found "2.2", without clicking.
    page().showUpdateView();
    ASSERT_TRUE(page().updateSheet());
    // The restart this flip causes drops the update, and the sheet showing it must close with it.
    flip("automaticUpdateDownload");
    settle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page().updateSheet());
}

}  // namespace
