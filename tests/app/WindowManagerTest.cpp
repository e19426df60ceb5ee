// Ondral's windows under a real window manager, openbox, on a private X
// server (so it disturbs no test of the shared test display): a window the
// user minimised comes back when asked for again. The windows one by one in
// a child process there (WindowFrontProbe.cpp), and the settings window of
// the installed application, asked for again by a second launch.
#include "app/StagedApplication.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "support/WindowManagerDisplay.h"

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using test::WindowManagerClient;
using test::WindowManagerDisplay;

namespace {

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<QString> missing = WindowManagerDisplay::missing())
            GTEST_SKIP() << missing->toStdString();
        display.emplace();
        ASSERT_FALSE(display->display().isEmpty()) << display->problem().toStdString();
    }

    std::optional<WindowManagerDisplay> display;
};

TEST_F(WindowManagerTest, EveryWindowShownOnRequestComesBackWhenAskedForAgain)
{
    const auto probe = display->run(QStringLiteral(ONDRAL_WINDOW_FRONT_PROBE));
    EXPECT_EQ(probe.exitCode, 0) << probe.output.toStdString();
    EXPECT_TRUE(probe.output.contains("[  PASSED  ] 3 tests")) << probe.output.toStdString();
}

// Ondral started again (from the application menu, say) while its settings
// window is minimised: the window comes back, in front and active.
TEST_F(WindowManagerTest, ASecondLaunchBringsTheMinimisedSettingsWindowBack)
{
    test::StagedApplication staged;
    ASSERT_TRUE(staged.ok()) << staged.installLog().toStdString();
    staged.writeSettings(platform::JsonFileUserDefaults::encode({{"onboardingCompleted", true}}));
    test::ApplicationRun ondral(staged, {}, QStringLiteral("xcb"), display->display());
    ASSERT_TRUE(ondral.waitForOutput("Ondral started", 60s)) << ondral.output().toStdString();
    const auto launchAgain = [&] {
        test::ApplicationRun again(staged, {}, QStringLiteral("xcb"), display->display());
        return again.waitForExit(60s) == 0;
    };
    WindowManagerClient pager(display->display());

    ASSERT_TRUE(launchAgain());
    std::optional<xcb_window_t> settings;
    ASSERT_TRUE(test::waitUntil([&] {
        settings = pager.windowTitled(QStringLiteral("Ondral Settings"));
        return settings && pager.isInFront(*settings);
    }, 30s)) << "the settings window did not open in front\n" << ondral.output().toStdString();

    pager.minimise(*settings);
    ASSERT_TRUE(test::waitUntil([&] { return pager.state(*settings) == WindowManagerClient::State::Iconic; }, 10s))
        << "the window manager did not minimise it";
    ASSERT_TRUE(launchAgain());
    EXPECT_TRUE(test::waitUntil([&] { return pager.isInFront(*settings); }, 30s))
        << "the settings window stays minimised\n" << ondral.output().toStdString();
    EXPECT_EQ(pager.windowTitled(QStringLiteral("Ondral Settings")), settings) << "one settings window";
}

}  // namespace
