// The checks of WindowManagerTest.cpp, run by it on a private X server with
// the openbox window manager; not a test of its own.
#include "app/DesktopApplication.h"
#include "app/UpdateManagerService.h"

#include "app/ApplicationWindows.h"
#include "support/FutureResults.h"
#include "support/WindowManagerDisplay.h"

#include "update/UpdateWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace ondral;
using namespace std::chrono_literals;
using test::WindowManagerClient;

// The application's resources live in a static library: they are registered by hand.
static void registerApplicationResources()
{
    Q_INIT_RESOURCE(app);
}

namespace {

class WindowFrontProbe : public test::ApplicationWindows {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        registerApplicationResources();
        // Another window, which the user works in between the requests.
        front.setWindowTitle(QStringLiteral("front application"));
        front.setGeometry(40, 40, 300, 80);
        front.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&front, 10000));
    }

    // The window comes up managed, in its normal state and active.
    bool inFront(const QWidget& window) const
    {
        return test::waitUntil([&] { return pager.isInFront(xcb_window_t(window.winId())); }, 10s);
    }
    // The user clicks into the other window, then minimises `window`; the
    // request for it comes once this process has seen it go (as the user's
    // comes long after), or Qt would still take it for mapped and ask the
    // window manager to activate it, which restores it too.
    bool minimise(const QWidget& window)
    {
        front.activateWindow();
        if (!test::waitUntil([&] { return pager.activeWindow() == xcb_window_t(front.winId()); }, 10s))
            return false;
        pager.minimise(xcb_window_t(window.winId()));
        return test::waitUntil([&] {
            return pager.state(xcb_window_t(window.winId())) == WindowManagerClient::State::Iconic && window.isMinimized() &&
                   !window.windowHandle()->isExposed();
        }, 10s);
    }

    QWidget front;
    WindowManagerClient pager;
};

// Every window Ondral shows on request comes back when asked for again after
// the user minimised it: in its normal state, raised and active.
TEST_F(WindowFrontProbe, AWindowAskedForAgainComesBackFromTheTaskbarInFront)
{
    DesktopApplication application;
    UpdateManagerService updateService{updates};
    updaters.steps.check.answer(test::update::release("2.1"));
    ASSERT_TRUE(test::succeeded(updateService.checkForUpdates(true)));
    OnboardingWindowPresenter onboarding(model.onboardingViewModel(), onboardingServices);
    const struct {
        const char* name;
        std::function<void()> ask;
        std::function<QWidget*()> window;
    } windows[] = {
        {"the settings", [&] { settingsWindow.show(); }, [&] { return settingsWindow.controller().window(); }},
        {"About", [&] { application.orderFrontAboutPanel(); },
         [] {
             for (QWidget* window : QApplication::topLevelWidgets()) {
                 if (window->objectName() == QLatin1String("aboutPanel"))
                     return window;
             }
             return static_cast<QWidget*>(nullptr);
         }},
        {"the update window", [&] { updateService.showUpdateWindow(); }, [] { return shownWindow<UpdateView>(); }},
        {"the onboarding", [&] { onboarding.present(); }, [&] { return onboarding.window().window(); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        w.ask();
        QWidget* window = w.window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(inFront(*window)) << "it did not open in front";
        ASSERT_TRUE(minimise(*window)) << "the window manager did not minimise it";

        w.ask();
        EXPECT_EQ(w.window(), window) << "asked for again, another window opened";
        EXPECT_TRUE(inFront(*window)) << "it stays minimised";
        closeAndDelete(window);
    }
}

}  // namespace
