#pragma once

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace ondral::platform {

// A reply, error or event of xcb, which are malloc'ed; freed when it goes.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T>
XcbReply<T> xcbReply(T* reply)
{
    return XcbReply<T>(reply, &std::free);
}

// Qt's own connection to the X display; null off X11 (Wayland, offscreen).
// Main thread only.
xcb_connection_t* qtXcbConnection();

// The atom of `name` (interned); XCB_ATOM_NONE when the server refuses.
xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name);

// The window that owns the selection `selection` as the X server knows it;
// XCB_WINDOW_NONE when none does. The owner itself is not asked.
xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection);

// A connection of our own to the X server through xcb, for services that
// read the desktop's window properties (the front application) or ask other
// clients for their selections. Independent of the Qt platform plugin; use
// it on one thread at a time.
class XcbConnection {
public:
    // Null when no display can be opened. An empty name means $DISPLAY.
    static std::unique_ptr<XcbConnection> open(const QByteArray& displayName = {});
    // The connection in `slot`, made (again) when there is none or the server
    // has gone since; null when the display cannot be opened.
    static XcbConnection* reopenIfNeeded(std::unique_ptr<XcbConnection>& slot, const QByteArray& displayName);

    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t activeWindowAtom() const { return activeWindowAtom_; }
    bool hasError() const;

    // The atom of `name`; XCB_ATOM_NONE when the server does not answer.
    xcb_atom_t atom(const char* name) const;
    // Up to `maxLength` 32-bit units of one property; nothing when the window
    // is gone or the server refuses.
    XcbReply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type,
                                                uint32_t maxLength) const;

    // The window the root window's _NET_ACTIVE_WINDOW names, if any.
    std::optional<xcb_window_t> activeWindow() const;
    // The class part of a window's WM_CLASS ("instance\0class\0"): the name
    // of the application the window belongs to.
    std::optional<QString> applicationClass(xcb_window_t window) const;

private:
    explicit XcbConnection(xcb_connection_t* connection) : connection_(connection) {}

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t activeWindowAtom_ = XCB_ATOM_NONE;
};

}  // namespace ondral::platform
