/*
 * Picks the floating-panel behaviour for the platform: X11FloatingPanels when Qt has an xcb
 * connection, else a local Composited one that always reports a compositor and prepares nothing.
 * On X11, hasCompositor asks the server for the owner of the screen's compositing-manager
 * selection. prepareToShow sets the window states and the desktop property on a panel that is not
 * yet shown.
 */
#include "platform/linux/X11FloatingPanels.h"

#include "platform/linux/X11Display.h"
#include "platform/linux/X11WindowStates.h"

#include <QByteArray>
#include <QWindow>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace ondral::platform {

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
    if (qtXcbConnection())
        return x11;
    return composited;
}

bool X11FloatingPanels::hasCompositor() const
{
    xcb_connection_t* connection = qtXcbConnection();
    Display* display = qtX11Display();
    if (!connection || !display)
        return true;
    const xcb_atom_t selection = internAtom(connection, "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display)));
    return selection != XCB_ATOM_NONE && selectionOwner(connection, selection) != XCB_WINDOW_NONE;
}

void X11FloatingPanels::prepareToShow(QWindow& panel)
{
    xcb_connection_t* connection = qtXcbConnection();
    // A visible panel is left alone: the states and desktop are set only before it is shown.
    if (!connection || panel.isVisible())
        return;
    setNetWmStates(panel, {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}, true);
    const auto window = static_cast<xcb_window_t>(panel.winId());
    const xcb_atom_t desktopAtom = internAtom(connection, "_NET_WM_DESKTOP");
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, desktopAtom, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    // Flushed so the property change is sent now instead of waiting in xcb's output buffer.
    xcb_flush(connection);
}

}  // namespace ondral::platform
