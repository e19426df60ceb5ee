// The update manager as the shell uses it: the tray's view of it, its
// window, and a click on an update notification opening the Updates page.
#include "app/AppSettingsWindow.h"
#include "app/UpdateManagerService.h"

#include "app/AppFixture.h"
#include "support/EventLoop.h"
#include "support/FutureResults.h"
#include "update/UpdateFixture.h"

#include "update/UpdateWindow.h"
#include "update/UpdatesSettingsSection.h"

#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/SettingsView.h"

#include <QApplication>
#include <QSignalSpy>

using namespace ondral;
using namespace ondral::test::update;

namespace {

class UpdateWiringTest : public ::testing::Test {
protected:
    // Animations are turned off for each test and back on afterwards, so that windows reach their
    // final state without waiting.
    UpdateWiringTest() { SettingsKitUI::setAnimationsEnabled(false); }
    ~UpdateWiringTest() override { SettingsKitUI::setAnimationsEnabled(true); }

    // The top-level "Software Update" windows open now.
    static QList<QWidget*> updateWindows()
    {
        QList<QWidget*> found;
        // Only visible windows with this exact title count, so a closed update window is not found
        // again.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == QStringLiteral("Software Update"))
                found << window;
        return found;
    }

    test::FakeServices services;
    AppModel model{services};
    platform::fake::RecordingUserNotificationCenter userNotifications;
    ScriptedUpdaters updaters;
    // The manager runs on fake services and the test feed, with the strings 1.4.0 and 57 as the
    // running version, and with scripted updaters whose answers the tests set.
    UpdateManager manager{{services.appSettings, userNotifications, services.scheduler, services.clock},
                          testFeed(),
                          {QStringLiteral("1.4.0"), QStringLiteral("57")},
                          updaters.factory(services.defaults)};
    // Members are built in declaration order, so manager exists before the service that wraps it.
    UpdateManagerService service{manager};
};

TEST_F(UpdateWiringTest, TheTrayFollowsTheManagerAndOpensItsWindow)
{
    // Counts availableUpdateChanged, which the test expects to fire exactly once, when release 2.1
    // is found.
    QSignalSpy changed(&service, &UpdateService::availableUpdateChanged);
    EXPECT_FALSE(service.isUpdateAvailable());
    service.showUpdateWindow();  // nothing to show yet
    EXPECT_TRUE(updateWindows().isEmpty());

    // The start-up check is the facade's own: it says nothing when there is nothing new.
    updaters.steps.check.answer(std::nullopt);
    EXPECT_TRUE(test::succeeded(service.checkAutomatically()));
    EXPECT_TRUE(userNotifications.added.empty());
    // With false, the same empty result is reported to the user in a single notification with the
    // identifier no-update-available.
    EXPECT_TRUE(test::succeeded(service.checkForUpdates(false)));
    ASSERT_EQ(userNotifications.added.size(), 1u);
    EXPECT_EQ(userNotifications.added[0].identifier, "no-update-available");

    // Release 2.1 is now offered, so the check with true leaves an update available.
    updaters.steps.check.answer(release("2.1"));
    EXPECT_TRUE(test::succeeded(service.checkForUpdates(true)));
    EXPECT_TRUE(service.isUpdateAvailable());
    EXPECT_EQ(changed.count(), 1);

    service.showUpdateWindow();
    const QList<QWidget*> windows = updateWindows();
    ASSERT_EQ(windows.size(), 1);
    auto* view = qobject_cast<UpdateView*>(windows.first());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model().manifest().version, "2.1");
    // Deleting the view closes the window, so later tests do not find it among the top-level
    // widgets.
    delete view;
}

TEST_F(UpdateWiringTest, AClickOnAnUpdateNotificationOpensTheUpdatesPage)
{
    platform::fake::FakeSharedApplication application;
    platform::fake::RecordingURLOpener urls;
    // The settings window is handed the manager so that it can show the Updates page.
    AppSettingsWindow settingsWindow{model, {services.notifications, services.scheduler, urls, {}, &manager}};
    ShellController shell{model,
                          {services.notifications, services.scheduler, application, userNotifications, urls},
                          {nullptr, nullptr, &settingsWindow}};
    shell.launch();

    // Answers a notification whose identifier names release 2.1, as a click on it would.
    shell.respond({QStringLiteral("update-available-2.1"), QStringLiteral("Ondral Update Available"),
                   QStringLiteral("Version 2.1 is now available")});
    // Lets deferred work run before the window is inspected.
    test::runLaterTurns();
    ASSERT_NE(settingsWindow.controller().window(), nullptr);
    // The cast yields null unless the current page is the Updates section.
    EXPECT_NE(qobject_cast<UpdatesSettingsSection*>(settingsWindow.controller().view()->sections()->currentPage()),
              nullptr);
}

}  // namespace
