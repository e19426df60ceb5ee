// The real panels on an X server with a window manager: they appear and take
// clicks without taking the keyboard focus from the focused window, the
// toast lets clicks through, and both carry the states that keep them on
// every desktop and out of the taskbar.
//
// The window manager must not disturb the other tests on the shared test
// display, so the test starts a private X server with a window manager of its
// own and runs the checks (the "PanelProbe" cases) in a child process there.
#include "overlay/InvisibleWindow.h"
#include "overlay/ToastWindow.h"
#include "platform/linux/X11FloatingPanels.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace ondral;

namespace {

constexpr auto kProbeVariable = "ONDRAL_PANEL_PROBE";

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// --- The parent: a private display with a window manager -------------------

class PanelsUnderWindowManager : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (QProcess* process : {&windowManager, &server}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }

    QProcess server;
    QProcess windowManager;
};

TEST_F(PanelsUnderWindowManager, PanelsNeverTakeTheFocus)
{
    if (qEnvironmentVariableIsSet(kProbeVariable))
        GTEST_SKIP() << "inside the probe";
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty())
        GTEST_SKIP() << "needs Xvfb and the openbox window manager (scripts/install-deps.sh installs both)";

    // The server writes the display number it chose to standard output.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(5000));
    QByteArray number;
    for (int i = 0; i < 100 && !number.contains('\n'); ++i) {
        server.waitForReadyRead(100);
        number += server.readAllStandardOutput();
    }
    ASSERT_TRUE(number.contains('\n')) << "Xvfb did not start: " << server.readAllStandardError().toStdString();
    const QByteArray display = ':' + number.trimmed();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.remove(QStringLiteral("XAUTHORITY"));
    windowManager.setProcessEnvironment(environment);
    windowManager.start(openbox, {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(windowManager.waitForStarted(5000));

    // Wait until the window manager has announced itself on the root window.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    bool managed = false;
    for (int i = 0; i < 100 && !managed; ++i) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr),
            &std::free);
        managed = reply && xcb_get_property_value_length(reply.get()) >= 4;
        if (!managed)
            QTest::qWait(50);
    }
    xcb_disconnect(connection);
    ASSERT_TRUE(managed) << "openbox did not start";

    QProcess probe;
    environment.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PanelProbe.*")});
    ASSERT_TRUE(probe.waitForFinished(90000));
    const QByteArray output = probe.readAll();
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 4 tests")) << output.toStdString();
}

// --- The probe: runs on the private display ---------------------------------

class PanelProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kProbeVariable))
            GTEST_SKIP() << "runs inside PanelsUnderWindowManager";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        input = XOpenDisplay(nullptr);
        ASSERT_NE(input, nullptr);

        // A focused window with a text field, as the user's front application.
        focused.setWindowTitle(QStringLiteral("front application"));
        auto* layout = new QVBoxLayout(&focused);
        field = new QLineEdit(&focused);
        layout->addWidget(field);
        focused.setGeometry(40, 40, 300, 80);
        focused.show();
        focused.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&focused, 5000));
        field->setFocus();
        pointerTo(QPoint(640, 512));
    }

    void TearDown() override
    {
        if (input)
            XCloseDisplay(input);
    }

    void pointerTo(QPoint global)
    {
        XTestFakeMotionEvent(input, -1, global.x(), global.y(), CurrentTime);
        XFlush(input);
        QTest::qWait(50);
    }

    void clickAt(QPoint global)
    {
        pointerTo(global);
        XTestFakeButtonEvent(input, 1, True, CurrentTime);
        XTestFakeButtonEvent(input, 1, False, CurrentTime);
        XFlush(input);
    }

    void typeLetter()
    {
        const KeyCode code = XKeysymToKeycode(input, XK_x);
        XTestFakeKeyEvent(input, code, True, CurrentTime);
        XTestFakeKeyEvent(input, code, False, CurrentTime);
        XFlush(input);
    }

    // The X server's own answer: which window holds the keyboard focus.
    xcb_window_t inputFocus() const
    {
        xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
        return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    }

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
    QTest::qWait(200);
    expectFocusKept();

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
    QTest::qWait(300);
    const QPoint centre = toast->geometry().center();
    ASSERT_TRUE(target->rect().contains(target->mapFromGlobal(centre)))
        << "the window manager placed the target elsewhere";
    expectFocusKept();
    clickAt(centre);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 2000)) << "the click did not pass the toast";
    expectFocusKept();
    toast->close();
}

TEST_F(PanelProbe, PanelsAreOnEveryDesktopAndOutOfTheTaskbar)
{
    InvisibleWindow panel;
    panel.setAttribute(Qt::WA_DeleteOnClose, false);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 5000));
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, static_cast<xcb_window_t>(panel.winId()),
                                                atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
                               nullptr),
        &std::free);
    ASSERT_TRUE(reply);
    const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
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
    ASSERT_TRUE(desktop && xcb_get_property_value_length(desktop.get()) == 4);
    EXPECT_EQ(*static_cast<const uint32_t*>(xcb_get_property_value(desktop.get())), 0xFFFFFFFFu);
}

TEST_F(PanelProbe, ACompositorIsSeenByItsSelection)
{
    platform::X11FloatingPanels panels;
    EXPECT_FALSE(panels.hasCompositor());
    // Play the compositor: own the compositing-manager selection of screen 0.
    const Window owner = XCreateSimpleWindow(input, DefaultRootWindow(input), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(input, XInternAtom(input, "_NET_WM_CM_S0", False), owner, CurrentTime);
    XSync(input, False);
    EXPECT_TRUE(panels.hasCompositor());
    XDestroyWindow(input, owner);
    XSync(input, False);
    EXPECT_FALSE(panels.hasCompositor());
}

}  // namespace
