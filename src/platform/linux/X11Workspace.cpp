#include "platform/linux/X11Workspace.h"

#include "platform/linux/XcbConnection.h"

namespace ondral::platform {

X11Workspace::X11Workspace(QByteArray displayName) : displayName_(std::move(displayName)) {}

X11Workspace::~X11Workspace() = default;

X11Workspace& X11Workspace::standard()
{
    static X11Workspace workspace;
    return workspace;
}

std::optional<QString> X11Workspace::frontmostApplicationIdentifier() const
{
    const XcbConnection* connection = XcbConnection::reopenIfNeeded(connection_, displayName_);
    if (!connection)
        return std::nullopt;
    const std::optional<xcb_window_t> window = connection->activeWindow();
    return window ? connection->applicationClass(*window) : std::nullopt;
}

}  // namespace ondral::platform
