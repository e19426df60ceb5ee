/*
 * Opens Xlib display connections of its own and traps X errors on one of them. An X11ErrorTrap
 * syncs, registers itself in activeTrap and installs X11ErrorTrapHandler::handle. That handler
 * records the first error code from the trap's display and hands errors from other displays to the
 * handler installed before. The destructor syncs again, so errors of requests made under the trap
 * still reach it before the previous handler is restored.
 */
#include "platform/linux/X11Connection.h"

#include <X11/Xlib.h>

#include <cassert>

namespace ondral::platform {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

namespace {
X11ErrorTrap* activeTrap = nullptr;
}  // namespace

struct X11ErrorTrapHandler {
    static int handle(Display* display, XErrorEvent* event)
    {
        X11ErrorTrap* trap = activeTrap;
        if (trap && display == trap->display_) {
            // Only the first code is kept; later errors under the same trap change nothing.
            if (trap->firstError_ == 0)
                trap->firstError_ = event->error_code;
            return 0;
        }
        const auto previous = trap ? reinterpret_cast<ErrorHandler>(trap->previousHandler_) : nullptr;
        return previous ? previous(display, event) : 0;
    }
};

std::unique_ptr<X11Connection> X11Connection::open(const QByteArray& displayName)
{
    Display* display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display)
        return nullptr;
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::~X11Connection()
{
    XCloseDisplay(display_);
}

int X11Connection::fileDescriptor() const
{
    return ConnectionNumber(display_);
}

unsigned long X11Connection::rootWindow() const
{
    return DefaultRootWindow(display_);
}

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display)
{
    assert(!activeTrap && "one X error trap at a time");
    XSync(display_, False);  // errors of earlier requests are not this trap's
    activeTrap = this;
    previousHandler_ = reinterpret_cast<void*>(XSetErrorHandler(&X11ErrorTrapHandler::handle));
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync(display_, False);
    XSetErrorHandler(reinterpret_cast<ErrorHandler>(previousHandler_));
    activeTrap = nullptr;
}

int X11ErrorTrap::sync()
{
    XSync(display_, False);
    return firstError_;
}

}  // namespace ondral::platform
