#pragma once

class QWindow;

namespace ondral::platform {

// Keeps a top-level window out of the taskbar (_NET_WM_STATE_SKIP_TASKBAR),
// or puts it back, through Qt's connection to the X display. A window not
// yet shown gets the state in its property, which Qt keeps when it maps the
// window; a shown one asks the window manager. Nothing happens off X11.
void setSkipTaskbar(QWindow& window, bool skip);

// Whether the window's _NET_WM_STATE property holds _NET_WM_STATE_SKIP_TASKBAR.
bool skipsTaskbar(QWindow& window);

}  // namespace ondral::platform
