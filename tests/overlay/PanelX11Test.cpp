// The real panels on an X server with a window manager: they appear and take
// clicks without taking the keyboard focus from the focused window, the
// toast lets clicks through, and both carry the states that keep them on
// every desktop and out of the taskbar.
//
// The window manager must not disturb the other tests on the shared test
// display, so the test starts a private X server with a window manager of its
// own and runs the checks (PanelProbe.cpp) in a child process there.
#include "support/XcbAtom.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using ondral::test::atom;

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
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(ONDRAL_PANEL_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(90000));
    const QByteArray output = probe.readAll();
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 5 tests")) << output.toStdString();
}

}  // namespace
