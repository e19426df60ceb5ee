// What keeps this process from posting key presses, read on X servers of the
// test's own (one without XTEST) and, without a display, from the session.
#include "platform/linux/X11Accessibility.h"

#include "support/PrivateXServer.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

using namespace ondral;
using Missing = platform::Accessibility::Missing;

namespace {

TEST(X11AccessibilityTest, ADisplayWithoutXTestIsToldFromOneWithIt)
{
    if (!test::PrivateXServer::available())
        GTEST_SKIP() << "needs Xvfb (scripts/install-deps.sh installs it)";
    for (const bool xtest : {false, true}) {
        SCOPED_TRACE(xtest ? "with XTEST" : "without XTEST");
        const test::PrivateXServer server(xtest ? QStringList{} : QStringList{"-extension", "XTEST"});
        ASSERT_FALSE(server.display().isEmpty()) << server.problem().toStdString();
        Display* display = XOpenDisplay(server.display().toLocal8Bit().constData());
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(platform::X11Accessibility::missingOn(display), xtest ? Missing::Nothing : Missing::XTest);
        XCloseDisplay(display);
    }
}

TEST(X11AccessibilityTest, WithoutADisplayTheSessionSaysWhetherItIsAWaylandOne)
{
    const auto setSession = [](const QByteArray& type, const QByteArray& wayland) {
        for (const auto& [name, value] : {std::pair("XDG_SESSION_TYPE", type), std::pair("WAYLAND_DISPLAY", wayland)}) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    };
    const QByteArray sessionType = qgetenv("XDG_SESSION_TYPE");
    const QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    const struct {
        const char* sessionType;
        const char* waylandDisplay;
        Missing missing;
    } cases[] = {
        {"wayland", "", Missing::X11Session},
        {"", "wayland-0", Missing::X11Session},
        {"x11", "", Missing::X11Display},
        {"tty", "", Missing::X11Display},
        {"", "", Missing::X11Display},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sessionType) + " / " + c.waylandDisplay);
        setSession(c.sessionType, c.waylandDisplay);
        EXPECT_EQ(platform::X11Accessibility::missingOn(nullptr), c.missing);
    }
    setSession(sessionType, waylandDisplay);
}

}  // namespace
