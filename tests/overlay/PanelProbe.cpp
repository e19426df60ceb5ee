// The checks of PanelX11Test.cpp, run by it on a private X server with a
// window manager; not a test of its own.
#include "OverlayFixture.h"
#include "overlay/HUDTranscriptionView.h"
#include "overlay/InvisibleWindow.h"
#include "overlay/PillTranscriptionView.h"
#include "overlay/SymbolButton.h"
#include "overlay/ToastWindow.h"
#include "overlay/TranscriptionOverlay.h"
#include "platform/fake/RecordingSystemSettings.h"
#include "platform/linux/X11FloatingPanels.h"
#include "support/XcbAtom.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>

// Before Xlib, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>


#include <cstdlib>
#include <memory>

using namespace std::chrono_literals;
using namespace ondral;
using ondral::test::atom;

namespace {

// Each test runs against a real X server: a focused window with a text field plays the user's
// application, and a second Xlib connection, apart from Qt's, injects pointer and key events with
// XTest so they arrive as real input.
class PanelProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The checks use X11 calls, so any platform plugin other than xcb ends the test here.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // A null name opens the display named by DISPLAY.
        input = XOpenDisplay(nullptr);
        ASSERT_NE(input, nullptr);

        // A focused window with a text field, as the user's front application.
        focused.setWindowTitle(QStringLiteral("front application"));
        auto* layout = new QVBoxLayout(&focused);
        field = new QLineEdit(&focused);
        layout->addWidget(field);
        focused.setGeometry(40, 40, 300, 80);
        focused.show();
        // Asked again while a window manager that has only just started (on a
        // busy machine) may still miss the first request.
        bool active = false;
        // Up to ten tries of one second each.
        for (int attempt = 0; attempt < 10 && !active; ++attempt) {
            focused.activateWindow();
            active = QTest::qWaitForWindowActive(&focused, 1000);
        }
        ASSERT_TRUE(active);
        // The line edit gets Qt's focus, so typed letters land in it.
        field->setFocus();
        // Every test starts with the pointer at the same place.
        pointerTo(QPoint(640, 512));
    }

    void TearDown() override
    {
        // Skipped when SetUp could not open the display.
        if (input)
            XCloseDisplay(input);
    }

    void pointerTo(QPoint global)
    {
        // Screen −1 means the screen the pointer is on; the flush sends the event now, and the
        // short wait lets Qt see the move before the next step.
        XTestFakeMotionEvent(input, -1, global.x(), global.y(), CurrentTime);
        XFlush(input);
        QTest::qWait(50);
    }

    // Button 1 is pressed and released at the point; the caller waits for the effect itself.
    void clickAt(QPoint global)
    {
        pointerTo(global);
        XTestFakeButtonEvent(input, 1, True, CurrentTime);
        XTestFakeButtonEvent(input, 1, False, CurrentTime);
        XFlush(input);
    }

    void typeLetter()
    {
        // The keycode depends on the server's keymap, so it is looked up from the keysym.
        const KeyCode code = XKeysymToKeycode(input, XK_x);
        XTestFakeKeyEvent(input, code, True, CurrentTime);
        XTestFakeKeyEvent(input, code, False, CurrentTime);
        XFlush(input);
    }

    // The X server's own answer: which window holds the keyboard focus.
    xcb_window_t inputFocus() const
    {
        // Uses Qt's own xcb connection; the reply is released with free, and a missing reply
        // counts as no window.
        xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
        return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    }

    // Checks three things: the server gives the keyboard to the front window, Qt agrees, and a
    // typed x shows up in the field within two seconds.
    void expectFocusKept()
    {
        EXPECT_EQ(inputFocus(), static_cast<xcb_window_t>(focused.winId()));
        EXPECT_EQ(QGuiApplication::focusWindow(), focused.windowHandle());
        const QString before = field->text();
        typeLetter();
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == before + QLatin1Char('x'); }, 2000))
            << "a key press did not reach the focused field";
    }

    Display* input = nullptr;
    QWidget focused;
    QLineEdit* field = nullptr;
};

TEST_F(PanelProbe, OverlayPanelTakesClicksButNotTheFocus)
{
    auto* panel = new InvisibleWindow;
    auto* stop = new QPushButton(QStringLiteral("Stop"));
    auto* content = new QWidget;
    (new QVBoxLayout(content))->addWidget(stop);
    panel->setContentView(content);
    QSignalSpy clicked(stop, &QPushButton::clicked);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 5000));
    // Gives the window manager time to handle the new window before the focus is checked.
    QTest::qWait(200);
    expectFocusKept();

    // The click must both reach the button and leave the focus where it was.
    clickAt(stop->mapToGlobal(stop->rect().center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 2000)) << "the panel took no click";
    QTest::qWait(200);
    expectFocusKept();
    panel->close();
}

TEST_F(PanelProbe, ToastLetsClicksThroughWithoutTakingTheFocus)
{
    // A button of another window right under the toast.
    QWidget beneath;
    auto* target = new QPushButton(QStringLiteral("beneath"), &beneath);
    // Frameless and refusing focus, so the window beneath does not itself take the focus from the
    // front window.
    beneath.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    beneath.setAttribute(Qt::WA_ShowWithoutActivating);
    beneath.setGeometry(340, 824, 600, 140);
    target->setGeometry(beneath.rect());
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath, 5000));
    QSignalSpy clicked(target, &QPushButton::clicked);

    auto* toast = new ToastWindow;
    toast->setContentView(new QWidget);
    toast->showAnimated();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast, 5000));
    // Lets the toast's show animation finish.
    QTest::qWait(300);
    const QPoint centre = toast->geometry().center();
    ASSERT_TRUE(target->rect().contains(target->mapFromGlobal(centre)))
        << "the window manager placed the target elsewhere";
    expectFocusKept();
    // A click at the toast's centre must go through it to the target beneath.
    clickAt(centre);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 2000)) << "the click did not pass the toast";
    expectFocusKept();
    toast->close();
}

TEST_F(PanelProbe, PanelsAreOnEveryDesktopAndOutOfTheTaskbar)
{
    InvisibleWindow panel;
    // The panel lives on the stack, so a close must not also delete it.
    panel.setAttribute(Qt::WA_DeleteOnClose, false);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 5000));
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // Reads up to 64 values of _NET_WM_STATE as atoms; offset and length count 32-bit units.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, static_cast<xcb_window_t>(panel.winId()),
                                                atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
                               nullptr),
        &std::free);
    ASSERT_TRUE(reply);
    const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length counts bytes and each atom takes four, so dividing by 4 gives the number of
    // atoms.
    const std::vector<xcb_atom_t> list(states, states + xcb_get_property_value_length(reply.get()) / 4);
    for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
        EXPECT_NE(std::find(list.begin(), list.end(), atom(connection, state)), list.end()) << state;
    // On every desktop: a window manager says so by the desktop "all" (some
    // also keep the sticky state).
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> desktop(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, static_cast<xcb_window_t>(panel.winId()),
                                                atom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &std::free);
    // Exactly one 32-bit value.
    ASSERT_TRUE(desktop && xcb_get_property_value_length(desktop.get()) == 4);
    // In the extended window manager hints, the desktop number 0xFFFFFFFF stands for all desktops.
    EXPECT_EQ(*static_cast<const uint32_t*>(xcb_get_property_value(desktop.get())), 0xFFFFFFFFu);
}

TEST_F(PanelProbe, ACompositorIsSeenByItsSelection)
{
    platform::X11FloatingPanels panels;
    EXPECT_FALSE(panels.hasCompositor());
    // Play the compositor: own the compositing-manager selection of screen 0.
    const Window owner = XCreateSimpleWindow(input, DefaultRootWindow(input), 0, 0, 1, 1, 0, 0, 0);
    // _NET_WM_CM_S0 is the compositing-manager selection for screen 0; owning it is how a
    // compositor announces itself.
    XSetSelectionOwner(input, XInternAtom(input, "_NET_WM_CM_S0", False), owner, CurrentTime);
    // XSync waits until the server has carried out the request, because hasCompositor asks over
    // another connection.
    XSync(input, False);
    EXPECT_TRUE(panels.hasCompositor());
    // Destroying the owner window gives up the selection, so the check turns false again.
    XDestroyWindow(input, owner);
    XSync(input, False);
    EXPECT_FALSE(panels.hasCompositor());
}

TEST_F(PanelProbe, EachStyleRunsADictationInItsRealPanelWithoutTakingTheFocus)
{
    test::OverlayTestServices services;
    test::FakeTranscriptionService& dictation = services.transcription;
    platform::fake::RecordingSystemSettings systemSettings;
    // The overlay gets the fixture's fakes but the system's panel services, so its panels are real
    // X windows.
    TranscriptionOverlay overlay({dictation, services.shortcuts, services.settings, services.notifications,
                                  services.clock, services.scheduler, services.microphone, services.accessibility,
                                  systemSettings, services.frontApplication, PanelServices::system()});
    auto clickOn = [this](QWidget* widget) { clickAt(widget->mapToGlobal(widget->rect().center())); };

    // The heads-up card: recording, stopped with its own button, completed.
    overlay.open(InterfaceStyle::Hud);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.panel(), 5000));
    auto* hud = qobject_cast<HUDTranscriptionView*>(overlay.panel()->contentView());
    ASSERT_NE(hud, nullptr);
    dictation.setState(TranscriptionState::recording());
    dictation.level = 0.6f;
    // Half a second of samples at 0.6 leaves 0.6 as the newest level.
    services.advance(500ms);
    EXPECT_EQ(hud->model().audioLevels().back(), 0.6f);
    expectFocusKept();
    // Hovering the card brings up the controls the click needs.
    pointerTo(hud->mapToGlobal(hud->cardRect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hud->stopButton()->isVisible(); }, 2000)) << "no hover controls";
    clickOn(hud->stopButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dictation.state().kind() == TranscriptionState::Kind::Processing; }, 2000));
    expectFocusKept();
    dictation.setState(TranscriptionState::transcribing());
    dictation.setState(test::FakeTranscriptionService::completedWith(QStringLiteral("Hello")));
    // A completion closes after 800 ms: the first close request.
    services.advance(800ms);
    EXPECT_EQ(services.hideRequests, 1);
    overlay.close();
    pointerTo(QPoint(640, 200));

    // The pill: expanded under the pointer, clicked, recording in the compact
    // view, stopped there, transcribing there, completed.
    dictation.setState(TranscriptionState::idle());
    overlay.open(InterfaceStyle::Compact);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.panel(), 5000));
    auto* pill = qobject_cast<PillTranscriptionView*>(overlay.panel()->contentView());
    ASSERT_NE(pill, nullptr);
    pointerTo(pill->mapToGlobal(pill->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pill->expansion() == 1.0; }, 3000)) << "the pill did not expand";
    // pillRect is floating-point, so its centre is rounded to a point for the click.
    clickAt(pill->mapToGlobal(pill->pillRect().center().toPoint()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pill->compactView() != nullptr; }, 2000)) << "the click started nothing";
    EXPECT_TRUE(services.shortcuts.isRecordingShortcutActive());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pill->compactView(), 2000));
    expectFocusKept();
    clickOn(pill->compactView()->stopButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dictation.state().kind() == TranscriptionState::Kind::Processing; }, 2000));
    EXPECT_NE(pill->compactView(), nullptr) << "the transcription under way left the compact view";
    expectFocusKept();
    dictation.setState(test::FakeTranscriptionService::completedWith(QStringLiteral("Hello again")));
    // After the completed text, the compact view must go within two seconds.
    services.advance(500ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pill->compactView() == nullptr; }, 2000));
    // The compact view and the pill each ask for the window to go once the dictation completed.
    EXPECT_EQ(services.hideRequests, 3);
    expectFocusKept();
    overlay.close();

    // The permission alert appears without taking the focus either.
    services.microphone.status = platform::MicrophoneAuthorization::NotDetermined;
    overlay.permissionAlerts().present(PermissionType::Microphone);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.permissionAlerts().window(), 5000));
    QTest::qWait(200);
    expectFocusKept();
    overlay.permissionAlerts().dismiss();
}

}  // namespace
