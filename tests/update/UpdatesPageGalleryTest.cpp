// The Updates page in the settings window, as the user sees it; with
// ONDRAL_SCREENSHOT_DIR set, each picture is written there as a PNG.
#include "UpdateFixture.h"
#include "settings/SettingsFixture.h"

#include "update/UpdatesSettingsSection.h"

#include "settings/SettingsSections.h"
#include "settings/SettingsView.h"
#include "support/FutureResults.h"
#include "support/Gallery.h"

#include "SettingsKitUI/SettingsView.h"

using namespace ondral;
using namespace ondral::test::update;

namespace {

// Builds its own UpdateManagers over the SettingsFixture's settings, scheduler, clock and
// defaults, so each page state comes from a manager the test owns.
class UpdatesPageGallery : public test::SettingsFixture {
protected:
    // The window at the Updates page of `manager`, rendered as `name`.
    void render(UpdateManager& manager, const QString& name)
    {
        // The page factory captures the manager by reference; the controller is local, so the page
        // cannot outlive the manager passed in.
        builder.providePage(SettingsSectionID::updates, [this, &manager] { return new UpdatesSettingsSection(settings, manager); });
        SettingsWindowController controller(builder);
        controller.show(SettingsSectionID::updates);
        QCoreApplication::processEvents();
        // Confirms the window actually landed on the Updates section before its picture is taken.
        ASSERT_NE(qobject_cast<UpdatesSettingsSection*>(controller.view()->sections()->currentPage()), nullptr);
        test::renderForGallery(*controller.window(), name);
    }

    // The notification center only records what the manager posts; updaters hands out facades
    // whose steps script each check and download.
    platform::fake::RecordingUserNotificationCenter userNotifications;
    ScriptedUpdaters updaters;
};

TEST_F(UpdatesPageGallery, EachStateOfThePage)
{
    {
        // An empty UpdateFeed produces the not-configured page; "1.4.0" and "57" are the running
        // version and build shown on it.
        UpdateManager unconfigured(UpdateManager::Services{settings, userNotifications, scheduler, clock}, UpdateFeed{},
                                   {QStringLiteral("1.4.0"), QStringLiteral("57")}, updaters.factory(defaults));
        render(unconfigured, "update-page-not-configured");
    }
    UpdateManager manager(UpdateManager::Services{settings, userNotifications, scheduler, clock}, testFeed(),
                          {QStringLiteral("1.4.0"), QStringLiteral("57")}, updaters.factory(defaults));
    updaters.steps.check.answer(std::nullopt);
    ASSERT_TRUE(test::succeeded(manager.checkForUpdates(true)));
    // Advancing by the polling interval lets the manager poll the facade's state into what the
    // page shows.
    scheduler.advance(UpdateManager::kStatePollingInterval);
    render(manager, "update-page-up-to-date");

    updaters.steps.check.answer(release("2.1.0"));
    ASSERT_TRUE(test::succeeded(manager.checkForUpdates(true)));
    scheduler.advance(UpdateManager::kStatePollingInterval);
    render(manager, "update-page-update-available");

    updaters.steps.download.hold();
    manager.updater()->downloadUpdate(release("2.1.0"));
    scheduler.advance(UpdateManager::kStatePollingInterval);
    // Progress is reported directly: 2,936,012 of 5,242,880 bytes, a fraction of 0.56.
    manager.didUpdateDownloadProgress(*manager.updater(), {2'936'012, 5'242'880, 0.56, 12.0, std::nullopt});
    render(manager, "update-page-downloading");
    // The held download is finished and awaited so the next state starts with no transfer running.
    updaters.steps.download.held->finish();
    ASSERT_TRUE(test::waitUntil([&] { return !manager.updater()->isDownloading(); }));

    // Restarting replaces the facade, so the error picture carries no known release or finished
    // download.
    manager.restartUpdates();
    updaters.steps.check.fail(AutoUpdateKit::UpdateError::networkUnavailable());
    ASSERT_TRUE(test::succeeded(manager.checkForUpdates(true)));
    scheduler.advance(UpdateManager::kStatePollingInterval);
    render(manager, "update-page-error");
}

}  // namespace
