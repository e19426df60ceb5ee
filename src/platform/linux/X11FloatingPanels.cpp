#include "platform/linux/X11FloatingPanels.h"

#include "platform/linux/X11Display.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ondral::platform {

namespace {

xcb_connection_t* qtConnection()
{
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const QByteArray& name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

}  // namespace

FloatingPanels& FloatingPanels::system()
{
    // Without X11 (Wayland, offscreen) there is nothing to detect or set: the
    // display server composites, and the panel's Qt flags say the rest.
    class Composited final : public FloatingPanels {
    public:
        bool hasCompositor() const override { return true; }
        void prepareToShow(QWindow&) override {}
    };
    static X11FloatingPanels x11;
    static Composited composited;
    if (qtConnection())
        return x11;
    return composited;
}

bool X11FloatingPanels::hasCompositor() const
{
    xcb_connection_t* connection = qtConnection();
    Display* display = qtX11Display();
    if (!connection || !display)
        return true;
    const xcb_atom_t selection = atom(connection, "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display)));
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

void X11FloatingPanels::prepareToShow(QWindow& panel)
{
    xcb_connection_t* connection = qtConnection();
    if (!connection || panel.isVisible())
        return;
    const auto window = static_cast<xcb_window_t>(panel.winId());
    const xcb_atom_t stateAtom = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t desktopAtom = atom(connection, "_NET_WM_DESKTOP");

    // Keep what is set already; add each state once.
    std::vector<xcb_atom_t> states;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* existing = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(existing, existing + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
    }
    std::free(reply);
    for (const char* name : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t state = atom(connection, name);
        if (state != XCB_ATOM_NONE && std::find(states.begin(), states.end(), state) == states.end())
            states.push_back(state);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, stateAtom, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, desktopAtom, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(connection);
}

}  // namespace ondral::platform
