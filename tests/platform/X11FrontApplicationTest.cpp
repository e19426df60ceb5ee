// The front application on a real X server (the test services' Xvfb). There
// is no window manager there, so the test plays its part and names the
// active window on the root window itself.
#include "platform/linux/X11FrontApplicationProvider.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/XcbAtom.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>

using ondral::platform::X11FrontApplicationProvider;

namespace {

class X11FrontApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X display: run the tests through scripts/with-test-services.sh";
        connection = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        activeWindow = atom("_NET_ACTIVE_WINDOW");
    }

    void TearDown() override
    {
        if (!connection)
            return;
        xcb_delete_property(connection, root, activeWindow);
        xcb_flush(connection);
        xcb_disconnect(connection);
    }

    xcb_atom_t atom(const char* name) { return ondral::test::atom(connection, name); }

    xcb_window_t makeWindow()
    {
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }

    void setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count,
                     const void* data)
    {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
    }

    void setActive(xcb_window_t window)
    {
        setProperty(root, activeWindow, XCB_ATOM_WINDOW, 32, 1, &window);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // a round trip
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t activeWindow = 0;
};

TEST_F(X11FrontApplicationTest, TheActiveWindowsApplicationWithItsNameAndIcon)
{
    X11FrontApplicationProvider provider;
    EXPECT_EQ(provider.frontmostApplication(), std::nullopt);

    const xcb_window_t editor = makeWindow();
    const QByteArray wmClass("editor\0Text Editor\0", 19);
    setProperty(editor, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass.size(), wmClass.constData());
    std::vector<uint32_t> icon{16, 16};
    icon.insert(icon.end(), 16 * 16, 0xff336699);
    setProperty(editor, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32, icon.size(), icon.data());
    setActive(editor);
    auto front = provider.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->name, "Text Editor");
    ASSERT_EQ(front->icon.size(), QSize(16, 16));
    EXPECT_EQ(front->icon.pixel(3, 3), 0xff336699);

    // No class: the window's own name; no icon: none.
    const xcb_window_t untitled = makeWindow();
    const QByteArray name("Notizen – Entwurf");
    setProperty(untitled, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, QByteArray(name).size(), name.constData());
    setActive(untitled);
    front = provider.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->name, QString::fromUtf8(name));
    EXPECT_TRUE(front->icon.isNull());

    // An icon that claims more than it holds is no icon.
    const std::vector<uint32_t> lying{1000, 1000, 1, 2, 3};
    setProperty(untitled, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32, lying.size(), lying.data());
    front = provider.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_TRUE(front->icon.isNull());
}

TEST_F(X11FrontApplicationTest, AnotherActiveWindowIsAnnounced)
{
    X11FrontApplicationProvider provider;
    QSignalSpy changes(&provider, &X11FrontApplicationProvider::frontApplicationChanged);
    setActive(makeWindow());
    EXPECT_TRUE(ondral::test::waitUntil([&] { return changes.count() >= 1; }, std::chrono::seconds(5)));

    // Other properties of the root window are no news.
    const int before = changes.count();
    const uint32_t value = 1;
    setProperty(root, atom("ONDRAL_TEST_PROPERTY"), XCB_ATOM_CARDINAL, 32, 1, &value);
    setActive(makeWindow());
    EXPECT_TRUE(ondral::test::waitUntil([&] { return changes.count() > before; }, std::chrono::seconds(5)));
    ondral::test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(changes.count(), before + 1);
}

TEST(X11FrontApplicationWithoutDisplay, KnowsNothingAndStaysSilent)
{
    X11FrontApplicationProvider provider(":4711");
    EXPECT_EQ(provider.frontmostApplication(), std::nullopt);
}

}  // namespace
