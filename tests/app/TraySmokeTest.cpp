// The tray icon in a real XEmbed tray (trayer) on the test services' X server.
#include "app/MenuController.h"
#include "app/TrayView.h"

#include "platform/fake/FakePasteboard.h"
#include "platform/linux/X11WindowStates.h"

#include "app/AppFixture.h"
#include "support/EventLoop.h"

#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

class TraySmokeTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        // Skips rather than fails when Qt has no xcb connection to the display.
        if (!platform::qtXcbConnection())
            GTEST_SKIP() << "needs an X11 display (run through scripts/with-test-services.sh)";
        if (QStandardPaths::findExecutable("trayer").isEmpty())
            GTEST_SKIP() << "needs the trayer tray host (scripts/install-deps.sh installs it)";
        // A tray already running would take the icon, and the test would no longer be about
        // trayer.
        ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "another tray runs on this display";
        trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
        // Qt reports a tray only once trayer owns the tray selection, within 5 s.
        ASSERT_TRUE(test::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5s)) << "trayer did not start";
    }
    void TearDown() override
    {
        // Stopping trayer here leaves the display without a tray, as the check in SetUp expects
        // for the next test.
        trayer.terminate();
        trayer.waitForFinished(3000);
    }

    QProcess trayer;
    platform::fake::FakePasteboard pasteboard;
};

TEST_F(TraySmokeTest, TheIconSitsInTheTrayWithTheModelsMenu)
{
    services.shortcuts.checkAccessibilityPermissions();
    MenuController controller(model, shell, {pasteboard, application, services.notifications, userNotifications}, false);
    TrayView tray(controller, {services.scheduler, userNotifications, &TrayView::systemTrayAvailable}, "hint");
    tray.start();

    ASSERT_NE(tray.icon(), nullptr);
    EXPECT_TRUE(tray.icon()->isVisible());
    // The icon's geometry stays empty until trayer has embedded it.
    EXPECT_TRUE(test::waitUntil([&] { return !tray.icon()->geometry().isEmpty(); }, 5s)) << "the icon was not embedded";
    EXPECT_FALSE(tray.icon()->icon().isNull());
    ASSERT_EQ(tray.icon()->contextMenu(), &tray.menu());

    QStringList rows;
    for (QAction* action : tray.menu().actions())
        rows << (action->isSeparator() ? QStringLiteral("---") : action->text().section(QLatin1Char('\t'), 0, 0));
    QStringList expected;
    for (const MenuItem& item : controller.items())
        expected << (item.kind == MenuItem::Kind::Separator ? QStringLiteral("---") : item.title);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(rows.first(), "Start Recording");
    EXPECT_EQ(rows.last(), "Quit Ondral");
    // An empty list shows the tray view found a tray and posted no notice about lacking one.
    EXPECT_TRUE(userNotifications.added.empty()) << "no word about a missing tray";
}

}  // namespace
