/*
 * Reports what synthetic input lacks on X11: with Qt's X11 display only XTEST can be missing, and
 * without one the session's environment tells a Wayland session from no display at all.
 */
#include "platform/linux/X11Accessibility.h"

#include "platform/linux/X11Display.h"

#include <QtGlobal>

namespace ondral::platform {

Accessibility& Accessibility::system()
{
    static X11Accessibility accessibility;
    return accessibility;
}

Accessibility::Missing X11Accessibility::missing() const
{
    return missingOn(qtX11Display());
}

Accessibility::Missing X11Accessibility::missingOn(Display* display)
{
    if (display)
        return hasXTest(display) ? Missing::Nothing : Missing::XTest;
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    return wayland ? Missing::X11Session : Missing::X11Display;
}

}  // namespace ondral::platform
