#pragma once

#include <QByteArray>

#include <memory>

typedef struct _XDisplay Display;

namespace ondral::platform {

// A connection of our own to the X display, for services that speak to the
// X server directly (global key grabs, synthetic key events). Independent of
// the Qt platform plugin; use it on the main thread.
class X11Connection {
public:
    // Null when no display can be opened (DISPLAY unset, server unreachable).
    // An empty name means the DISPLAY environment variable.
    static std::unique_ptr<X11Connection> open(const QByteArray& displayName = {});
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* display() const { return display_; }
    int fileDescriptor() const;
    unsigned long rootWindow() const;

private:
    explicit X11Connection(Display* display) : display_(display) {}
    Display* display_;
};

// Catches the X errors of requests made on one connection while it lives,
// instead of Xlib's default handler, which ends the process. Errors of other
// connections go on to the handler that was installed before. Xlib's error
// handler is process-wide: one trap at a time, on the main thread.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has handled every request so far and returns
    // the code of the first error caught since the trap was set (0: none).
    int sync();

private:
    friend struct X11ErrorTrapHandler;
    Display* display_;
    void* previousHandler_ = nullptr;  // Xlib's handler type, kept opaque here
    int firstError_ = 0;
};

}  // namespace ondral::platform
