#include "platform/linux/X11Workspace.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace ondral::platform {

namespace {

// xcb replies and errors are malloc'ed.
template <typename T>
struct Freed {
    T* p = nullptr;
    ~Freed() { std::free(p); }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

}  // namespace

struct X11Workspace::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t activeWindowAtom = XCB_ATOM_NONE;

    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }

    // Reads one property; replies that are errors (a window gone meanwhile) give nothing.
    Freed<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type, uint32_t length) const
    {
        xcb_generic_error_t* error = nullptr;
        Freed<xcb_get_property_reply_t> reply{
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, atom, type, 0, length), &error)};
        std::free(error);
        return reply;
    }
};

X11Workspace::X11Workspace(QByteArray displayName) : displayName_(std::move(displayName)) {}

X11Workspace::~X11Workspace() = default;

X11Workspace& X11Workspace::standard()
{
    static X11Workspace workspace;
    return workspace;
}

std::optional<QString> X11Workspace::frontmostApplicationIdentifier() const
{
    if (connection_ && xcb_connection_has_error(connection_->connection))
        connection_.reset();
    if (!connection_) {
        auto made = std::make_unique<Connection>();
        int screenNumber = 0;
        made->connection = xcb_connect(displayName_.isEmpty() ? nullptr : displayName_.constData(), &screenNumber);
        if (xcb_connection_has_error(made->connection))
            return std::nullopt;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(made->connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem == 0)
            return std::nullopt;
        made->root = screens.data->root;
        static constexpr char kActiveWindow[] = "_NET_ACTIVE_WINDOW";
        Freed<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(
            made->connection, xcb_intern_atom(made->connection, 0, std::strlen(kActiveWindow), kActiveWindow), nullptr)};
        if (!atom)
            return std::nullopt;
        made->activeWindowAtom = atom->atom;
        connection_ = std::move(made);
    }

    const auto active = connection_->property(connection_->root, connection_->activeWindowAtom, XCB_ATOM_WINDOW, 1);
    if (!active || active->type != XCB_ATOM_WINDOW || active->format != 32 || xcb_get_property_value_length(active.p) < 4)
        return std::nullopt;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::memcpy(&window, xcb_get_property_value(active.p), sizeof window);
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;

    // WM_CLASS holds "instance\0class\0"; the class names the application.
    const auto wmClass = connection_->property(window, XCB_ATOM_WM_CLASS, XCB_GET_PROPERTY_TYPE_ANY, 1024);
    if (!wmClass || wmClass->format != 8)
        return std::nullopt;
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(wmClass.p)),
                           xcb_get_property_value_length(wmClass.p));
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
