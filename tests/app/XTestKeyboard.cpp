#include "app/StagedApplication.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <iterator>

namespace ondral::test {

XTestKeyboard::XTestKeyboard() : display_(XOpenDisplay(nullptr)) {}

XTestKeyboard::~XTestKeyboard()
{
    if (display_)
        XCloseDisplay(display_);
}

bool XTestKeyboard::usable() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
}

void XTestKeyboard::pressToggle()
{
    const KeySym keys[] = {XK_Super_L, XK_Shift_L, XK_r};
    for (const KeySym key : keys)
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *key), False, CurrentTime);
    XFlush(display_);
}

}  // namespace ondral::test
