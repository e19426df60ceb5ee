#pragma once

#include "platform/linux/XcbConnection.h"

#include <QByteArray>
#include <QByteArrayList>

#include <vector>

class QWindow;

namespace ondral::platform {

// The atoms of a window's _NET_WM_STATE property.
std::vector<xcb_atom_t> netWmStates(xcb_connection_t* connection, xcb_window_t window);

// Adds the window-manager states named (_NET_WM_STATE_...) to a top-level
// window, or removes them. A window not yet shown gets them in its property,
// which Qt keeps when it maps the window; a shown one asks the window manager
// (EWMH). Nothing happens off X11.
void setNetWmStates(QWindow& window, const QByteArrayList& states, bool on);

// Keeps a window out of the taskbar, or puts it back.
void setSkipTaskbar(QWindow& window, bool skip);
bool skipsTaskbar(QWindow& window);

}  // namespace ondral::platform
