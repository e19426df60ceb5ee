#include "platform/linux/X11Accessibility.h"

#include "platform/linux/X11Display.h"

namespace ondral::platform {

Accessibility& Accessibility::system()
{
    static X11Accessibility accessibility;
    return accessibility;
}

bool X11Accessibility::isProcessTrusted() const
{
    Display* display = qtX11Display();
    return display && hasXTest(display);
}

}  // namespace ondral::platform
