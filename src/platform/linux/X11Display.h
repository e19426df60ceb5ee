#pragma once

using Display = struct _XDisplay;

namespace ondral::platform {

// Qt's own Xlib connection when the application runs on X11 (the xcb
// platform); null on Wayland, offscreen or without a display. Main thread only.
Display* qtX11Display();

// Whether the display offers the XTEST extension (synthetic input).
bool hasXTest(Display* display);

}  // namespace ondral::platform
