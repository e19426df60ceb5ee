// The front application on a real X server (the test services' Xvfb). There
// is no window manager there, so the test plays its part and names the
// active window on the root window itself.
#include "platform/linux/X11Workspace.h"
#include "support/QtPrinters.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using ondral::platform::X11Workspace;

namespace {

class X11WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X display: run the tests through scripts/with-test-services.sh";
        connection = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const char name[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        ASSERT_NE(reply, nullptr);
        activeWindow = reply->atom;
        std::free(reply);
    }

    void TearDown() override
    {
        if (!connection)
            return;
        xcb_delete_property(connection, root, activeWindow);
        xcb_flush(connection);
        xcb_disconnect(connection);
    }

    xcb_window_t makeWindow(const QByteArray& wmClass)
    {
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (!wmClass.isNull())
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                wmClass.size(), wmClass.constData());
        return window;
    }

    void setActive(xcb_window_t window)
    {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, activeWindow, XCB_ATOM_WINDOW, 32, 1, &window);
        roundTrip();
    }

    void roundTrip() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t activeWindow = 0;
};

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
