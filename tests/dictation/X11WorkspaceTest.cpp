// The front application on a real X server (the test services' Xvfb). There
// is no window manager there, so the test plays its part and names the
// active window on the root window itself.
#include "platform/linux/X11Workspace.h"
#include "support/QtPrinters.h"
#include "support/X11ActiveWindow.h"

using ondral::platform::X11Workspace;

namespace {

using X11WorkspaceTest = ondral::test::X11ActiveWindowTest;

TEST_F(X11WorkspaceTest, TheFrontApplicationIsTheClassOfTheActiveWindow)
{
    X11Workspace workspace;
    setActive(makeWindow(QByteArray("editor\0org.example.Editor\0", 26)));
    EXPECT_EQ(workspace.frontmostApplicationIdentifier(), QStringLiteral("org.example.Editor"));

    setActive(makeWindow(QByteArray("term\0Terminal\0", 14)));
    EXPECT_EQ(workspace.frontmostApplicationIdentifier(), QStringLiteral("Terminal"));
}

TEST_F(X11WorkspaceTest, NothingIsKnownWithoutAUsableActiveWindow)
{
    X11Workspace workspace;
    EXPECT_EQ(workspace.frontmostApplicationIdentifier(), std::nullopt);  // no property on the root window

    setActive(XCB_WINDOW_NONE);
    EXPECT_EQ(workspace.frontmostApplicationIdentifier(), std::nullopt);

    setActive(makeWindow({}));  // no WM_CLASS
    EXPECT_EQ(workspace.frontmostApplicationIdentifier(), std::nullopt);

    setActive(makeWindow(QByteArray("instance-only\0", 14)));
    EXPECT_EQ(workspace.frontmostApplicationIdentifier(), std::nullopt);

    const xcb_window_t gone = makeWindow(QByteArray("a\0B\0", 4));
    xcb_destroy_window(connection, gone);
    setActive(gone);  // a window that no longer exists is no error
    EXPECT_EQ(workspace.frontmostApplicationIdentifier(), std::nullopt);
}

TEST(X11WorkspaceWithoutDisplay, KnowsNothing)
{
    X11Workspace workspace(":4711");
    EXPECT_EQ(workspace.frontmostApplicationIdentifier(), std::nullopt);
    EXPECT_EQ(workspace.frontmostApplicationIdentifier(), std::nullopt);
}

}  // namespace
