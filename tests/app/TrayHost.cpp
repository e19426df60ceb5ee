/*
 * Starts trayer on the X display when the program is installed, finds its panel among the
 * top-level windows by window class, and clicks into it with XTest's fake pointer events. Menus
 * are found by comparing the viewable override-redirect windows before and after a click. A menu
 * counts as open only once this client's own attempt to grab the keyboard is refused. Clicks are
 * kept at least a second apart so that two of them never make a double click. Every query goes
 * through the one Display opened in the constructor, which the destructor closes after stopping
 * trayer.
 */
#include "app/TrayHost.h"

#include "support/EventLoop.h"

#include <QStandardPaths>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace ondral::test {

namespace {

// The windows whose parent is the root window, with their attributes.
std::map<Window, XWindowAttributes> topLevelWindows(Display* display)
{
    std::map<Window, XWindowAttributes> windows;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // When there is no display, or the tree query fails, the result is an empty map.
    if (!display || !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // A child whose attributes cannot be read is left out instead of being entered with zeroed
        // attributes.
        if (XGetWindowAttributes(display, children[i], &attributes))
            windows.emplace(children[i], attributes);
    }
    XFree(children);
    return windows;
}

QRect rectOf(const XWindowAttributes& attributes)
{
    return QRect(attributes.x, attributes.y, attributes.width, attributes.height);
}

}  // namespace

// XOpenDisplay(nullptr) connects to the display named by DISPLAY. trayer is started only when that
// connection opened and the program is on the PATH; otherwise trayer_ is never started.
TrayHost::TrayHost() : display_(XOpenDisplay(nullptr))
{
    if (display_ && available())
        trayer_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
}

TrayHost::~TrayHost()
{
    trayer_.terminate();
    trayer_.waitForFinished(3000);
    if (display_)
        XCloseDisplay(display_);
}

bool TrayHost::available()
{
    return !QStandardPaths::findExecutable("trayer").isEmpty();
}

bool TrayHost::waitUntilShown()
{
    // Polls the window tree on each turn until a viewable window of class trayer turns up, for up
    // to 60 s.
    return waitUntil([&] { return panel().has_value(); }, std::chrono::seconds(60));
}

bool TrayHost::clickIcon()
{
    // A panel 16 pixels wide or more is taken as holding an icon, since trayer sizes its width on
    // request. The panel is looked up again for the click because it may have moved or resized
    // while waiting.
    if (!waitUntil([&] { return panel() && panel()->width() >= 16; }, std::chrono::seconds(30)))
        return false;
    clickAt(panel()->center());
    return true;
}

void TrayHost::clickIconEdge()
{
    // Without a panel nothing is clicked.
    if (const std::optional<QRect> tray = panel())
        clickAt(QPoint(tray->center().x(), tray->top() + 2));
}

std::optional<std::pair<TrayHost::WindowId, QRect>> TrayHost::openMenu()
{
    // The popups already on screen, such as the tray's icon windows, so that only a window
    // appearing after the click counts as the menu.
    const std::map<WindowId, QRect> before = popups();
    if (!clickIcon())
        return std::nullopt;
    std::optional<std::pair<WindowId, QRect>> opened;
    // If several new popups appear, each replaces the one before in ascending window-id order, so
    // the highest id is kept. For example, with 0x400001 present before and 0x400001 and 0x600003
    // after, the menu is 0x600003.
    waitUntil([&] {
        for (const auto& [window, rect] : popups()) {
            if (!before.contains(window))
                opened.emplace(window, rect);
        }
        return opened.has_value() && keyboardIsGrabbed();
    });
    return opened;
}

bool TrayHost::keyboardIsGrabbed() const
{
    // The grab is asked for on the root window. Success means no other client holds the keyboard,
    // and the grab is let go at once so that it never gets in the application's way.
    const bool free = XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync,
                                    CurrentTime) == GrabSuccess;
    if (free)
        XUngrabKeyboard(display_, CurrentTime);
    // Waits until the server has handled the ungrab, so that the keyboard is free again before the
    // next poll or fake event.
    XSync(display_, False);
    return !free;
}

void TrayHost::clickAt(const QPoint& point)
{
    // The tray icon takes two clicks within the double-click interval as one double click.
    constexpr qint64 kApart = 1000;
    // Example: with the last click 300 ms ago, the wait runs out its 700 ms with a predicate that
    // never holds before this click goes out.
    if (sinceClick_.isValid() && sinceClick_.elapsed() < kApart)
        waitUntil([] { return false; }, std::chrono::milliseconds(kApart - sinceClick_.elapsed()));
    sinceClick_.start();
    // Screen -1 moves the pointer on the current screen. A press and release of button 1 at that
    // spot follow, and XFlush sends all three without waiting for a reply.
    XTestFakeMotionEvent(display_, -1, point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    XFlush(display_);
}

std::map<TrayHost::WindowId, QRect> TrayHost::popups() const
{
    std::map<WindowId, QRect> found;
    for (const auto& [window, attributes] : topLevelWindows(display_)) {
        // Override-redirect windows are the ones the window manager does not place, and only the
        // mapped, viewable ones count as on screen.
        if (attributes.override_redirect && attributes.map_state == IsViewable)
            found.emplace(window, rectOf(attributes));
    }
    return found;
}

std::optional<QRect> TrayHost::panel() const
{
    for (const auto& [window, attributes] : topLevelWindows(display_)) {
        XClassHint hint{};
        if (attributes.map_state != IsViewable || !XGetClassHint(display_, window, &hint))
            continue;
        // The class is compared in lower case, so both "Trayer" and "trayer" match. Both hint
        // strings are freed before the first match is returned.
        const bool trayer = hint.res_class && QByteArray(hint.res_class).toLower() == "trayer";
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (trayer)
            return rectOf(attributes);
    }
    return std::nullopt;
}

}  // namespace ondral::test
