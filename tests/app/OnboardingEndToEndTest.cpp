// The first launch of the real executable on a fresh home: the onboarding
// opens by itself, the keyboard walks it through (a new recording shortcut
// recorded on the way), and once it is finished that shortcut starts a
// dictation. A key applications use for themselves is asked about first,
// and stays theirs unless the user takes it anyway. Without XTEST the flow
// says so and can still be finished. Without a sound server the microphone
// step waits, and Check Again finds the microphone once the server runs.
#include "app/StagedApplication.h"
#include "support/PrivateXServer.h"
#include "support/QtPrinters.h"

#include <QFileInfo>

#include <X11/X.h>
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
    void pressAndExpect(std::initializer_list<unsigned long> keys, const QString& line,
                        test::XTestKeyboard* on = nullptr)
    {
        (on ? *on : keyboard).press(keys);
        ASSERT_TRUE(ondral->waitForOutput(line)) << line.toStdString() << "\n" << ondral->output().toStdString();
    }

    // Starts Ondral on a fresh home and walks the flow to its shortcut step.
    void walkToTheShortcutStep()
    {
        ondral = std::make_unique<test::ApplicationRun>(staged);
        ASSERT_TRUE(test::waitUntil([&] { return keyboard.focusedWindowName() == "Welcome to Ondral"; }, 15s))
            << "the onboarding never came up in front\n" << ondral->output().toStdString();
        pressAndExpect({XK_Return}, "Onboarding step: microphonePermissions");
        pressAndExpect({XK_Return}, "Onboarding step: permissions");  // the virtual microphone is there
        pressAndExpect({XK_Return}, "Onboarding step: shortcuts");    // an X11 display with XTEST
    }
    // Tab to the recorder, Return starts recording.
    void startRecording()
    {
        keyboard.press({XK_Tab});
        keyboard.press({XK_Return});
    }

    test::XTestKeyboard keyboard;
    test::StagedApplication staged;
    std::unique_ptr<test::ApplicationRun> ondral;
};

TEST_F(OnboardingEndToEndTest, TheFirstLaunchLeadsThroughTheFlowAndTheRecordedShortcutDictates)
{
    ASSERT_NO_FATAL_FAILURE(walkToTheShortcutStep());
    startRecording();
    pressAndExpect({XK_Control_L, XK_Alt_L, XK_d}, "Registered recording toggle: Ctrl+Alt+D");
    // Recorded, Return goes on, through the presets to the end.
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

TEST_F(OnboardingEndToEndTest, AKeyApplicationsUseIsAskedAboutAndEscapeLeavesItTheirs)
{
    ASSERT_NO_FATAL_FAILURE(walkToTheShortcutStep());
    ASSERT_TRUE(keyboard.isGrabbed(XK_r, ShiftMask | Mod4Mask)) << "the default toggle is Ondral's\n"
                                                               << ondral->output().toStdString();
    startRecording();
    keyboard.press({XK_Control_L, XK_s});
    ASSERT_TRUE(test::waitUntil([&] { return keyboard.focusedWindowName() == "Keyboard Shortcut Conflict"; }, 5s))
        << "no alert asked; in front: " << keyboard.focusedWindowName().toStdString() << "\n"
        << ondral->output().toStdString();
    EXPECT_FALSE(keyboard.isGrabbed(XK_s, ControlMask)) << "grabbed while the alert asks";

    // Escape answers Cancel: the alert goes, the flow stays, and Control+S stays the applications'.
    keyboard.press({XK_Escape});
    // The keyboard is back in the flow, even without a window manager to hand it back.
    ASSERT_TRUE(test::waitUntil([&] { return keyboard.focusedWindowName() == "Welcome to Ondral"; }, 5s))
        << "in front: " << keyboard.focusedWindowName().toStdString();
    EXPECT_FALSE(keyboard.isGrabbed(XK_s, ControlMask));
    EXPECT_TRUE(keyboard.isGrabbed(XK_r, ShiftMask | Mod4Mask)) << "the toggle as it was";
    EXPECT_FALSE(ondral->output().contains("Ctrl+S")) << ondral->output().toStdString();
}

TEST_F(OnboardingEndToEndTest, WithoutASoundServerCheckAgainFindsTheMicrophoneOnceTheServerRuns)
{
    // Ondral's sound server is a socket path of this test's: nothing answers
    // there at first; then it leads to the run's server, as if one started.
    const QString runServer = staged.environment().value("PULSE_SERVER").section(':', 1);
    ASSERT_TRUE(QFileInfo(runServer).exists()) << "the run's sound server: " << runServer.toStdString();
    const QTemporaryDir dir;
    const QString socket = dir.filePath("native");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket));

    ondral = std::make_unique<test::ApplicationRun>(staged);
    ASSERT_TRUE(test::waitUntil([&] { return keyboard.focusedWindowName() == "Welcome to Ondral"; }, 15s))
        << "the onboarding never came up in front\n" << ondral->output().toStdString();
    pressAndExpect({XK_Return}, "Onboarding step: microphonePermissions");
    EXPECT_TRUE(ondral->output().contains("No sound server answers")) << ondral->output().toStdString();

    ASSERT_TRUE(QFile::link(runServer, socket));
    keyboard.press({XK_Return});  // Check Again has the keyboard while Continue is grey
    test::waitUntil([] { return false; }, 2s);  // its second of checking
    // Found: Continue takes the keyboard and goes on.
    pressAndExpect({XK_Return}, "Onboarding step: permissions");
}

TEST_F(OnboardingEndToEndTest, WithoutXTestTheFlowSaysSoAndCanStillBeFinished)
{
    if (!test::PrivateXServer::available())
        GTEST_SKIP() << "needs Xvfb (scripts/install-deps.sh installs it)";
    const test::PrivateXServer server({"-extension", "XTEST"});
    ASSERT_FALSE(server.display().isEmpty()) << server.problem().toStdString();
    test::XTestKeyboard synthetic(server.display());
    ASSERT_FALSE(synthetic.usable()) << "the display has XTEST";

    ondral = std::make_unique<test::ApplicationRun>(staged, QStringList{}, QStringLiteral("xcb"), server.display());
    ASSERT_TRUE(test::waitUntil([&] { return synthetic.focusedWindowName() == "Welcome to Ondral"; }, 15s))
        << "the onboarding never came up in front\n" << ondral->output().toStdString();
    EXPECT_TRUE(ondral->output().contains("UNAVAILABLE (this X11 display has no XTEST extension)"))
        << ondral->output().toStdString();
    pressAndExpect({XK_Return}, "Onboarding step: microphonePermissions", &synthetic);
    pressAndExpect({XK_Return}, "Onboarding step: permissions", &synthetic);
    // What is missing is said there, and Continue goes on: the tray menu dictates.
    pressAndExpect({XK_Return}, "Onboarding step: shortcuts", &synthetic);
    pressAndExpect({XK_Return}, "Onboarding step: presets", &synthetic);
    pressAndExpect({XK_Return}, "Onboarding step: completion", &synthetic);
    pressAndExpect({XK_Return}, "Onboarding completed", &synthetic);
    const auto stored = [&] {
        QFile file(staged.home("config/Ondral/com.tessaro.Ondral.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(test::waitUntil([&] { return stored().contains("onboardingCompleted"); }, 5s))
        << "it would open at the next start: " << stored().toStdString();
}

}  // namespace
