#include "platform/linux/X11WindowStates.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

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

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

std::vector<xcb_atom_t> states(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(values, values + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
    }
    std::free(reply);
    return atoms;
}

}  // namespace

void setSkipTaskbar(QWindow& window, bool skip)
{
    xcb_connection_t* connection = qtConnection();
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t property = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (property == XCB_ATOM_NONE || state == XCB_ATOM_NONE)
        return;
    if (window.isVisible()) {
        // A mapped window's state belongs to the window manager: ask it (EWMH).
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = property;
        message.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
        message.data.data32[1] = state;
        message.data.data32[3] = 1;  // from a normal application
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        std::vector<xcb_atom_t> atoms = states(connection, id, property);
        std::erase(atoms, state);
        if (skip)
            atoms.push_back(state);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
    }
    xcb_flush(connection);
}

bool skipsTaskbar(QWindow& window)
{
    xcb_connection_t* connection = qtConnection();
    if (!connection)
        return false;
    const std::vector<xcb_atom_t> atoms =
        states(connection, static_cast<xcb_window_t>(window.winId()), atom(connection, "_NET_WM_STATE"));
    return std::find(atoms.begin(), atoms.end(), atom(connection, "_NET_WM_STATE_SKIP_TASKBAR")) != atoms.end();
}

}  // namespace ondral::platform
