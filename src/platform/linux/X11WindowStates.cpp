#include "platform/linux/X11WindowStates.h"

#include <QWindow>

#include <algorithm>

namespace ondral::platform {

namespace {

const QByteArray kSkipTaskbar = "_NET_WM_STATE_SKIP_TASKBAR";

}  // namespace

std::vector<xcb_atom_t> netWmStates(xcb_connection_t* connection, xcb_window_t window)
{
    std::vector<xcb_atom_t> atoms;
    const auto reply = xcbReply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, internAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 1024),
        nullptr));
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(values, values + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
    }
    return atoms;
}

void setNetWmStates(QWindow& window, const QByteArrayList& names, bool on)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t property = internAtom(connection, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states;
    for (const QByteArray& name : names) {
        if (const xcb_atom_t state = internAtom(connection, name); state != XCB_ATOM_NONE)
            states.push_back(state);
    }
    if (property == XCB_ATOM_NONE || states.empty())
        return;
    if (window.isVisible()) {
        // A mapped window's states belong to the window manager: ask it, two at a time.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        for (std::size_t i = 0; i < states.size(); i += 2) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = id;
            message.type = property;
            message.data.data32[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
            message.data.data32[1] = states[i];
            message.data.data32[2] = i + 1 < states.size() ? states[i + 1] : 0;
            message.data.data32[3] = 1;  // from a normal application
            xcb_send_event(connection, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
        }
    } else {
        // Keep what is set already; each state once.
        std::vector<xcb_atom_t> atoms = netWmStates(connection, id);
        for (const xcb_atom_t state : states) {
            std::erase(atoms, state);
            if (on)
                atoms.push_back(state);
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
    }
    xcb_flush(connection);
}

void setSkipTaskbar(QWindow& window, bool skip)
{
    setNetWmStates(window, {kSkipTaskbar}, skip);
}

bool skipsTaskbar(QWindow& window)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return false;
    const std::vector<xcb_atom_t> atoms = netWmStates(connection, static_cast<xcb_window_t>(window.winId()));
    return std::find(atoms.begin(), atoms.end(), internAtom(connection, kSkipTaskbar)) != atoms.end();
}

}  // namespace ondral::platform
