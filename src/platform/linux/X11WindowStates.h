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

// Asks the window manager to restore a top-level window it has minimised, as
// the X server says now (ICCCM: a map request). Qt learns of a minimising
// from events it may not have handled yet, and an un-minimising of its own
// that the window manager has not confirmed before the user minimised the
// window again leaves Qt taking it for restored. Nothing happens for a window
// that is not minimised, or off X11.
void restoreIfMinimised(QWindow& window);

// Moves a top-level window that the window manager shows on another desktop
// to the desktop shown, as a pager does (EWMH): where the user is. Nothing
// happens for a window on every desktop, one not shown yet, or off X11.
void moveToCurrentDesktop(QWindow& window);

// Keeps a window out of the taskbar, or puts it back.
void setSkipTaskbar(QWindow& window, bool skip);
bool skipsTaskbar(QWindow& window);

}  // namespace ondral::platform
