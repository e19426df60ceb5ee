#include "platform/linux/XcbConnection.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstring>

namespace ondral::platform {

xcb_connection_t* qtXcbConnection()
{
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name)
{
    const auto reply = xcbReply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection)
{
    const auto reply =
        xcbReply(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

std::unique_ptr<XcbConnection> XcbConnection::open(const QByteArray& displayName)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    std::unique_ptr<XcbConnection> made(new XcbConnection(connection));
    if (xcb_connection_has_error(connection))
        return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return nullptr;
    made->root_ = screens.data->root;
    made->activeWindowAtom_ = made->atom("_NET_ACTIVE_WINDOW");
    return made;
}

XcbConnection* XcbConnection::reopenIfNeeded(std::unique_ptr<XcbConnection>& slot, const QByteArray& displayName)
{
    if (slot && slot->hasError())
        slot.reset();
    if (!slot)
        slot = open(displayName);
    return slot.get();
}

XcbConnection::~XcbConnection()
{
    // xcb_connect never returns null: even a failed connection is freed here.
    xcb_disconnect(connection_);
}

bool XcbConnection::hasError() const
{
    return xcb_connection_has_error(connection_) != 0;
}

xcb_atom_t XcbConnection::atom(const char* name) const
{
    return internAtom(connection_, name);
}

XcbReply<xcb_get_property_reply_t> XcbConnection::property(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type,
                                                           uint32_t maxLength) const
{
    xcb_generic_error_t* error = nullptr;
    auto reply =
        xcbReply(xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, atom, type, 0, maxLength), &error));
    std::free(error);
    return reply;
}

std::optional<xcb_window_t> XcbConnection::activeWindow() const
{
    const auto active = property(root_, activeWindowAtom_, XCB_ATOM_WINDOW, 1);
    if (!active || active->type != XCB_ATOM_WINDOW || active->format != 32 ||
        xcb_get_property_value_length(active.get()) < 4)
        return std::nullopt;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::memcpy(&window, xcb_get_property_value(active.get()), sizeof window);
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    return window;
}

std::optional<QString> XcbConnection::applicationClass(xcb_window_t window) const
{
    const auto wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_GET_PROPERTY_TYPE_ANY, 1024);
    if (!wmClass || wmClass->format != 8)
        return std::nullopt;
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                           xcb_get_property_value_length(wmClass.get()));
    const qsizetype separator = value.indexOf('\0');
    if (separator < 0)
        return std::nullopt;
    const qsizetype end = value.indexOf('\0', separator + 1);
    const QByteArray className = value.mid(separator + 1, end < 0 ? -1 : end - separator - 1);
    if (className.isEmpty())
        return std::nullopt;
    return wmClass->type == XCB_ATOM_STRING ? QString::fromLatin1(className) : QString::fromUtf8(className);
}

}  // namespace ondral::platform
