// The first launch of the real executable on a fresh home: the onboarding
// opens by itself, the keyboard walks it through (a new recording shortcut
// recorded on the way), and once it is finished that shortcut starts a
// dictation.
#include "app/StagedApplication.h"
#include "support/QtPrinters.h"


#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

class OnboardingEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<QString> missing = test::missingDesktopServices(keyboard))
            GTEST_SKIP() << missing->toStdString();
        ASSERT_TRUE(staged.ok()) << staged.installLog().toStdString();
    }

    // Presses `keys` and waits for the line that says the flow went on.
    void pressAndExpect(std::initializer_list<unsigned long> keys, const QString& line)
    {
        keyboard.press(keys);
        ASSERT_TRUE(ondral->waitForOutput(line)) << line.toStdString() << "\n" << ondral->output().toStdString();
    }

    test::XTestKeyboard keyboard;
    test::StagedApplication staged;
    std::unique_ptr<test::ApplicationRun> ondral;
};

TEST_F(OnboardingEndToEndTest, TheFirstLaunchLeadsThroughTheFlowAndTheRecordedShortcutDictates)
{
    ondral = std::make_unique<test::ApplicationRun>(staged);
    ASSERT_TRUE(test::waitUntil([&] { return keyboard.focusedWindowName() == "Welcome to Ondral"; }, 15s))
        << "the onboarding never came up in front\n" << ondral->output().toStdString();

    pressAndExpect({XK_Return}, "Onboarding step: microphonePermissions");
    pressAndExpect({XK_Return}, "Onboarding step: permissions");  // the virtual microphone is there
    pressAndExpect({XK_Return}, "Onboarding step: shortcuts");    // an X11 display with XTEST
    // Tab to the recorder, Return starts recording, Control+Alt+D is recorded.
    keyboard.press({XK_Tab});
    keyboard.press({XK_Return});
    pressAndExpect({XK_Control_L, XK_Alt_L, XK_d}, "Registered recording toggle: Ctrl+Alt+D");
    // Back to Continue, and on through the presets to the end.
    keyboard.press({XK_Shift_L, XK_Tab});
    pressAndExpect({XK_Return}, "Onboarding step: presets");
    pressAndExpect({XK_Return}, "Onboarding step: completion");
    pressAndExpect({XK_Return}, "Onboarding completed");
    ASSERT_TRUE(test::waitUntil([&] { return keyboard.focusedWindowName() != "Welcome to Ondral"; }, 5s))
        << "the onboarding stayed open";

    keyboard.press({XK_Control_L, XK_Alt_L, XK_d});
    EXPECT_TRUE(ondral->waitForOutput("Recording started")) << ondral->output().toStdString();

    test::ApplicationRun quit(staged, {"--quit"});
    EXPECT_EQ(quit.waitForExit(), 0);
    EXPECT_EQ(ondral->waitForExit(), 0) << ondral->output().toStdString();

    // The next launch skips the flow and keeps the shortcut.
    const QString settings = staged.home("config/Ondral/com.tessaro.Ondral.json");
    QFile stored(settings);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << settings.toStdString();
    const QByteArray content = stored.readAll();
    EXPECT_TRUE(content.contains("onboardingCompleted")) << content.toStdString();
    EXPECT_TRUE(content.contains("Ctrl+Option+D")) << content.toStdString();
}

}  // namespace
