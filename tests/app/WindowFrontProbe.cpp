// The checks of WindowManagerTest.cpp, run by it on a private X server with
// the openbox window manager; not a test of its own.
#include "app/DesktopApplication.h"
#include "app/UpdateManagerService.h"

#include "app/ApplicationWindows.h"
#include "support/FutureResults.h"
#include "support/WindowManagerDisplay.h"

#include "platform/linux/X11Display.h"
#include "presets/CustomPresetEditor.h"
#include "settings/SettingsSections.h"
#include "update/UpdateWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef Expose  // Xlib's event type; QEvent has one of that name

#include <functional>
#include <string>
#include <thread>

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
        // Another application's window, which the user works in between the requests.
        front = pager.openWindow(QStringLiteral("front application"), 40, 40, 300, 80);
        ASSERT_TRUE(test::waitUntil([&] { return pager.state(front) == WindowManagerClient::State::Normal; }, 10s));
    }

    // The window comes up managed, in its normal state and active, and this
    // process has seen it so: what Qt sends once a window is mapped (the
    // activation asked for before) has gone out before the user acts again.
    bool inFront(const QWidget& window) const
    {
        return test::waitUntil(
            [&] { return pager.isInFront(xcb_window_t(window.winId())) && window.isActiveWindow(); }, 10s);
    }
    // The user clicks the other window's button in the taskbar, then puts
    // `window` out of reach: minimises it, or sends it to another desktop.
    // The next request for it comes once this process has seen it go (as the
    // user's comes long after), or Qt would still take it for mapped and ask
    // the window manager to activate it, which brings it back too.
    bool minimise(const QWidget& window)
    {
        if (!clickAway())
            return false;
        pager.minimise(xcb_window_t(window.winId()));
        return gone(window, [&] { return window.isMinimized(); });
    }
    bool sendToAnotherDesktop(const QWidget& window)
    {
        const std::optional<std::uint32_t> shown = pager.currentDesktop();
        if (!shown || !clickAway())
            return false;
        const std::uint32_t another = *shown + 1;
        pager.sendToDesktop(xcb_window_t(window.winId()), another);
        return gone(window, [&] { return pager.desktop(xcb_window_t(window.winId())) == another; });
    }
    bool clickAway()
    {
        pager.activate(front);
        return test::waitUntil([&] { return pager.isInFront(front) && !QGuiApplication::focusWindow(); }, 10s);
    }
    bool gone(const QWidget& window, const std::function<bool()>& how) const
    {
        return test::waitUntil([&] {
            return pager.state(xcb_window_t(window.winId())) == WindowManagerClient::State::Iconic && how() &&
                   !window.windowHandle()->isExposed();
        }, 10s);
    }

    // Types `text` (lower-case letters) on the keyboard, as the user does.
    static void type(const char* text)
    {
        Display* display = platform::qtX11Display();
        for (const char* letter = text; *letter; ++letter) {
            const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(std::string(1, *letter).c_str()));
            XTestFakeKeyEvent(display, key, True, CurrentTime);
            XTestFakeKeyEvent(display, key, False, CurrentTime);
        }
        XFlush(display);
    }

    WindowManagerClient pager;
    xcb_window_t front = XCB_WINDOW_NONE;
};

// Every window Ondral shows on request comes back when asked for again after
// the user minimised it or sent it to another desktop: on the desktop shown,
// in its normal state, raised and active.
TEST_F(WindowFrontProbe, AWindowPutOutOfReachComesBackInFrontWhenAskedForAgain)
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
    const struct {
        const char* name;
        std::function<bool(const QWidget&)> put;
    } aways[] = {
        {"minimised", [&](const QWidget& window) { return minimise(window); }},
        {"sent to another desktop", [&](const QWidget& window) { return sendToAnotherDesktop(window); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        w.ask();
        QWidget* window = w.window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(inFront(*window)) << "it did not open in front";
        for (const auto& away : aways) {
            SCOPED_TRACE(away.name);
            ASSERT_TRUE(away.put(*window)) << "the window manager did not put it away";

            w.ask();
            EXPECT_EQ(w.window(), window) << "asked for again, another window opened";
            EXPECT_TRUE(inFront(*window)) << "it stays out of reach";
        }
        closeAndDelete(window);
    }
}

// The user minimises the window again as soon as it is back, before this
// process has handled the window manager's word that it was back: Qt reads
// the window's state when it handles that word, finds it minimised as before,
// and keeps taking it for restored. Asked for again, it still comes back.
TEST_F(WindowFrontProbe, AWindowMinimisedAgainAsSoonAsItCameBackComesBackWhenAskedFor)
{
    settingsWindow.show();
    QWidget* settings = settingsWindow.controller().window();
    ASSERT_TRUE(inFront(*settings));
    ASSERT_TRUE(minimise(*settings));
    const auto id = xcb_window_t(settings->winId());

    // Without a turn of this process's event loop: it hears of neither change.
    const auto serverSays = [&](WindowManagerClient::State state) {
        for (int i = 0; i < 2000 && pager.state(id) != state; ++i)
            std::this_thread::sleep_for(5ms);
        return pager.state(id) == state;
    };
    struct ShownAgain : QObject {
        bool eventFilter(QObject* window, QEvent* event) override
        {
            shown = shown || (event->type() == QEvent::Expose && static_cast<QWindow*>(window)->isExposed());
            return false;
        }
        bool shown = false;
    } shownAgain;
    settings->windowHandle()->installEventFilter(&shownAgain);
    settings->showNormal();
    ASSERT_TRUE(serverSays(WindowManagerClient::State::Normal)) << "it did not come back";
    pager.minimise(id);
    ASSERT_TRUE(serverSays(WindowManagerClient::State::Iconic)) << "the window manager did not minimise it";
    // Until this process has seen it come back and go again.
    ASSERT_TRUE(test::waitUntil([&] { return shownAgain.shown && !settings->windowHandle()->isExposed(); }, 10s));

    settingsWindow.show();
    EXPECT_TRUE(inFront(*settings)) << "it stays minimised";
    closeAndDelete(settings);
}

// A dialog open over the settings window (a new preset being written) comes
// back with it, in front, and keeps the keyboard: the letters typed go on
// into the field that had them.
TEST_F(WindowFrontProbe, ADialogComesBackWithItsWindowAndKeepsTheKeyboard)
{
    settingsWindow.show(SettingsSectionID::presets);
    QWidget* settings = settingsWindow.controller().window();
    ASSERT_TRUE(inFront(*settings));
    auto* add = settings->findChild<QAbstractButton*>(QStringLiteral("addPresetButton"));
    ASSERT_NE(add, nullptr);
    add->click();
    auto* editor = shownWindow<CustomPresetEditor>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(inFront(*editor)) << "the dialog did not open in front";
    type("abc");
    ASSERT_TRUE(test::waitUntil([&] { return editor->nameField()->text() == QLatin1String("abc"); }))
        << "typed before: " << editor->nameField()->text().toStdString();

    // The dialog's minimise button: the window it belongs to goes with it.
    pager.minimise(xcb_window_t(editor->winId()));
    ASSERT_TRUE(gone(*editor, [&] { return editor->isMinimized(); })) << "the window manager did not minimise it";
    ASSERT_TRUE(gone(*settings, [&] { return settings->isMinimized(); }));

    settingsWindow.show();
    EXPECT_TRUE(inFront(*editor)) << "the dialog is not the active window";
    EXPECT_EQ(pager.state(xcb_window_t(settings->winId())), WindowManagerClient::State::Normal);
    type("d");
    EXPECT_TRUE(test::waitUntil([&] { return editor->nameField()->text() == QLatin1String("abcd"); }))
        << "typed after: " << editor->nameField()->text().toStdString();
    closeAndDelete(editor);
    closeAndDelete(settings);
}

}  // namespace
