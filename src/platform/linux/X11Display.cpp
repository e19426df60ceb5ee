/*
 * Small helpers over Xlib displays. Qt's own display is reached through
 * QNativeInterface::QX11Application, and null comes back when there is no QGuiApplication or it
 * does not run on X11.
 */
#include "platform/linux/X11Display.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace ondral::platform {

Display* qtX11Display()
{
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

QByteArray displayName(Display* display)
{
    return QByteArray(DisplayString(display));
}

bool hasXTest(Display* display)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
}

}  // namespace ondral::platform
