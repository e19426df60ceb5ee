#pragma once

#include <QByteArray>

using Display = struct _XDisplay;

namespace ondral::platform {

// Qt's own Xlib connection when the application runs on X11 (the xcb
// platform); null on Wayland, offscreen or without a display. Main thread only.
Display* qtX11Display();

// The name of the display the connection was opened on (":0", "host:1.0").
QByteArray displayName(Display* display);

// Whether the display offers the XTEST extension (synthetic input).
bool hasXTest(Display* display);

}  // namespace ondral::platform
