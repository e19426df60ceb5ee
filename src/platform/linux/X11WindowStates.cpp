#include "platform/linux/X11WindowStates.h"

#include <QWindow>

#include <algorithm>
#include <array>
#include <optional>

namespace ondral::platform {

namespace {

const QByteArray kSkipTaskbar = "_NET_WM_STATE_SKIP_TASKBAR";
// A window's _NET_WM_DESKTOP when it shows on every desktop.
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
// ICCCM's WM_STATE of a window the window manager has iconified.
constexpr uint32_t kIconicState = 3;
// The source indication of a request from a normal application (EWMH).
constexpr uint32_t kFromApplication = 1;

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Asks the window manager to change something of a mapped top-level window (EWMH).
void askWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 4> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection, 0, rootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// The first value of a window's property of 32-bit values, if it has one.
std::optional<uint32_t> firstValue(xcb_connection_t* connection, xcb_window_t window, const QByteArray& name,
                                   xcb_atom_t type)
{
    const auto reply = xcbReply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, internAtom(connection, name), type, 0, 1), nullptr));
    if (!reply || reply->type != type || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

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
        for (std::size_t i = 0; i < states.size(); i += 2) {
            // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
            askWindowManager(connection, id, property,
                             {on ? 1u : 0u, states[i], i + 1 < states.size() ? states[i + 1] : 0, kFromApplication});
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

void restoreIfMinimised(QWindow& window)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !window.handle())
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const bool iconic = firstValue(connection, id, "WM_STATE", internAtom(connection, "WM_STATE")) == kIconicState;
    // Iconic is also a window on another desktop; a minimised one is hidden as well.
    const std::vector<xcb_atom_t> states = netWmStates(connection, id);
    if (!iconic || std::find(states.begin(), states.end(), internAtom(connection, "_NET_WM_STATE_HIDDEN")) == states.end())
        return;
    xcb_map_window(connection, id);
    xcb_flush(connection);
}

void moveToCurrentDesktop(QWindow& window)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !window.handle())
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::optional<uint32_t> shown =
        firstValue(connection, rootWindow(connection), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    const std::optional<uint32_t> desktop = firstValue(connection, id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
    if (!shown || !desktop || *desktop == *shown || *desktop == kAllDesktops)
        return;
    askWindowManager(connection, id, internAtom(connection, "_NET_WM_DESKTOP"), {*shown, kFromApplication, 0, 0});
    xcb_flush(connection);
}

}  // namespace ondral::platform
