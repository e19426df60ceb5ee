#pragma once

// For tests of the front application on the test services' X server (link
// X11::xcb). There is no window manager there, so the fixture plays its part.
#include "support/XcbAtom.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace ondral::test {

// Makes windows and names the active one on the root window, as a window
// manager does; the name is removed again at the end. Skipped without a
// display.
class X11ActiveWindowTest : public ::testing::Test {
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
        roundTrip();  // done before the next test's client asks
        xcb_disconnect(connection);
    }

    xcb_atom_t atom(const char* name) { return test::atom(connection, name); }

    // A window with a WM_CLASS of `wmClass` ("instance\0class\0"), or without one.
    xcb_window_t makeWindow(const QByteArray& wmClass = {})
    {
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (!wmClass.isNull())
            setProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass.size(), wmClass.constData());
        return window;
    }

    void setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count,
                     const void* data)
    {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
    }

    // Names `window` the active one and waits until the server has it.
    void setActive(xcb_window_t window)
    {
        setProperty(root, activeWindow, XCB_ATOM_WINDOW, 32, 1, &window);
        roundTrip();
    }

    // Returns once the server has handled every request made so far.
    void roundTrip() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t activeWindow = 0;
};

}  // namespace ondral::test
