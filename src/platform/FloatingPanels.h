#pragma once

class QWindow;

namespace ondral::platform {

// What the desktop offers floating panels (the overlay, the toast) beyond
// what Qt's window flags say: whether translucent windows are composited,
// and the window-manager states that keep a panel on every desktop and out
// of the taskbar and pager.
class FloatingPanels {
public:
    virtual ~FloatingPanels() = default;

    // Whether a compositor blends translucent windows with what lies below.
    // Without one a translucent window's clear pixels show black.
    virtual bool hasCompositor() const = 0;
    // Called just before `panel` (a top-level window) is shown: asks the window
    // manager to show it on every desktop and to leave it out of the taskbar
    // and the pager. Creates the native window when it does not exist yet.
    virtual void prepareToShow(QWindow& panel) = 0;

    // The running desktop's: X11 when Qt runs on X11, otherwise a desktop that
    // composites and has no states to set (Wayland, offscreen).
    static FloatingPanels& system();
};

}  // namespace ondral::platform
