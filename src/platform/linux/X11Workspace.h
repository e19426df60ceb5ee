#pragma once

#include "platform/Workspace.h"

#include <QByteArray>

#include <memory>

namespace ondral::platform {

class XcbConnection;

// The X11 workspace: the front application is named by the class part of
// WM_CLASS of the window that the root window's _NET_ACTIVE_WINDOW names.
// It keeps its own connection to the display, made on first use and made
// again after the server has gone; without a display it knows nothing.
class X11Workspace final : public Workspace {
public:
    // `displayName` as in $DISPLAY; empty means $DISPLAY itself.
    explicit X11Workspace(QByteArray displayName = {});
    ~X11Workspace() override;

    // The workspace of the display the session names.
    static X11Workspace& standard();

    std::optional<QString> frontmostApplicationIdentifier() const override;

private:
    QByteArray displayName_;
    mutable std::unique_ptr<XcbConnection> connection_;
};

}  // namespace ondral::platform
