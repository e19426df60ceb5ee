// Ondral's windows under a real window manager, openbox, on a private X
// server (so it disturbs no test of the shared test display): a window the
// user put out of reach comes back when asked for again. The windows one by
// one in a child process there (WindowFrontProbe.cpp), and the settings
// window and the onboarding of the installed application, asked for again by
// a second launch.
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
        pager.emplace(display->display());
    }

    // Installs the application and starts it there, with these settings
    // (none: its first run); it runs until the test ends.
    void start(const QVariantMap& settings)
    {
        staged.emplace();
        ASSERT_TRUE(staged->ok()) << staged->installLog().toStdString();
        if (!settings.isEmpty())
            staged->writeSettings(platform::JsonFileUserDefaults::encode(settings));
        ondral.emplace(*staged, QStringList(), QStringLiteral("xcb"), display->display());
        ASSERT_TRUE(ondral->waitForOutput(QStringLiteral("Ondral started"), 60s)) << output();
    }
    // Ondral started again (from the application menu, say): whether it handed over and ended.
    bool launchAgain() const
    {
        test::ApplicationRun again(*staged, {}, QStringLiteral("xcb"), display->display());
        return again.waitForExit(60s) == 0;
    }
    // The window titled `title`, once it is shown in front.
    std::optional<xcb_window_t> inFront(const QString& title) const
    {
        std::optional<xcb_window_t> window;
        test::waitUntil([&] {
            window = pager->windowTitled(title);
            return window && pager->isInFront(*window);
        }, 30s);
        return window && pager->isInFront(*window) ? window : std::nullopt;
    }
    // Minimises `window` as the user does, a while after it came up: until
    // it stays minimised, as what the application does as it starts (another
    // request for the window, an activation Qt held back until it was
    // mapped) may bring it back once more.
    bool minimise(xcb_window_t window)
    {
        const auto iconic = [&] { return pager->state(window) == WindowManagerClient::State::Iconic; };
        return test::waitUntil([&] {
            pager->minimise(window);
            return test::waitUntil(iconic, 10s) && !test::waitUntil([&] { return !iconic(); }, 1s);
        }, 30s);
    }
    std::string output() const { return ondral ? ondral->output().toStdString() : std::string(); }

    std::optional<WindowManagerDisplay> display;
    std::optional<WindowManagerClient> pager;
    std::optional<test::StagedApplication> staged;
    std::optional<test::ApplicationRun> ondral;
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
    ASSERT_NO_FATAL_FAILURE(start({{"onboardingCompleted", true}}));

    ASSERT_TRUE(launchAgain());
    const std::optional<xcb_window_t> settings = inFront(QStringLiteral("Ondral Settings"));
    ASSERT_TRUE(settings) << "the settings window did not open in front\n" << output();

    ASSERT_TRUE(minimise(*settings)) << "the window manager did not minimise it";
    ASSERT_TRUE(launchAgain());
    EXPECT_TRUE(test::waitUntil([&] { return pager->isInFront(*settings); }, 30s))
        << "the settings window stays minimised\n" << output();
    EXPECT_EQ(pager->windowTitled(QStringLiteral("Ondral Settings")), settings) << "one settings window";
}

// Started again during its first run, with the onboarding minimised (where no
// taskbar shows, the user has no other way back to it): the onboarding comes
// back in front and active.
TEST_F(WindowManagerTest, ASecondLaunchBringsTheMinimisedOnboardingBack)
{
    ASSERT_NO_FATAL_FAILURE(start({}));
    const std::optional<xcb_window_t> onboarding = inFront(QStringLiteral("Welcome to Ondral"));
    ASSERT_TRUE(onboarding) << "the onboarding did not open in front\n" << output();

    ASSERT_TRUE(minimise(*onboarding)) << "the window manager did not minimise it";
    ASSERT_TRUE(launchAgain());
    EXPECT_TRUE(test::waitUntil([&] { return pager->isInFront(*onboarding); }, 30s))
        << "the onboarding stays minimised\n" << output();
}

}  // namespace
