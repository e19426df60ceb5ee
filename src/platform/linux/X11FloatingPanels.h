#pragma once

#include "platform/FloatingPanels.h"

namespace ondral::platform {

// Floating panels on X11, through Qt's own connection to the display:
// a compositor is running when some client owns the _NET_WM_CM_S<screen>
// selection (the compositing-manager convention of the EWMH); a panel gets
// _NET_WM_STATE_STICKY, _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER
// and _NET_WM_DESKTOP 0xFFFFFFFF (all desktops) before it is mapped. Qt
// merges its own states into that property when it maps the window.
class X11FloatingPanels final : public FloatingPanels {
public:
    bool hasCompositor() const override;
    void prepareToShow(QWindow& panel) override;
};

}  // namespace ondral::platform
