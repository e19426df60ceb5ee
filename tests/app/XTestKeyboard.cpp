/*
 * Drives the keyboard of an X display for tests, over its own Xlib connection: key presses go
 * through the XTest extension, or through a DeviceKeyboard when Device::ServerKeyboard is chosen,
 * or as synthetic events sent to the focused window when XTest is missing. Keys pressed through
 * XTest and keys whose auto-repeat was turned off are tracked in held_ and notRepeating_, so the
 * destructor can release and restore them. The query methods (focused window name, a process's
 * shown window, whether a key is grabbed) each wrap their requests between XSync calls and a
 * temporary X error handler, so errors from windows that vanish or grabs that are refused are
 * swallowed or noted instead of ending the process.
 */
#include "app/StagedApplication.h"

#include "support/KeyboardDevices.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <iterator>
#include <set>

namespace ondral::test {

// An empty display name becomes nullptr, which makes XOpenDisplay use the DISPLAY environment
// variable; display_ stays null when the connection fails, which usable() and the destructor
// check.
XTestKeyboard::XTestKeyboard(const QString& display)
    : display_(XOpenDisplay(display.isEmpty() ? nullptr : display.toLocal8Bit().constData())),
      serverKeyboard_(std::make_unique<DeviceKeyboard>(DeviceKeyboard::kServerKeyboard,
                                                       display.isEmpty() ? nullptr : display.toLocal8Bit().constData()))
{
}

XTestKeyboard::~XTestKeyboard()
{
    if (!display_)
        return;
    // A test that ended early leaves the keyboard as it found it, for the next one.
    for (const KeySym key : std::set(held_))
        letGo({key});
    // Also a copy: setAutoRepeat(key, true) erases the key from notRepeating_.
    for (const KeySym key : std::set(notRepeating_))
        setAutoRepeat(key, true);
    XCloseDisplay(display_);
}

bool XTestKeyboard::usable() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    // False when there is no connection or the server lacks XTest; the four out values are not
    // used.
    return display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
}

void XTestKeyboard::pressToggle(Device device)
{
    press({XK_Super_L, XK_Shift_L, XK_r}, device);
}

void XTestKeyboard::press(std::initializer_list<unsigned long> keysyms, Device device)
{
    // Without XTest the keys go to the focused window as one synthetic press and release, with no
    // held state kept.
    if (!usable())
        return sendToFocus(keysyms);
    // A full press: every key goes down in order, then all come up in reverse order.
    hold(keysyms, device);
    letGo(keysyms, device);
}

bool XTestKeyboard::hasServerKeyboard() const
{
    return serverKeyboard_->usable();
}

QStringList XTestKeyboard::keysHeld() const
{
    return keysHeldOnDevices(display_);
}

// On the XTest path each key pressed is recorded in held_; keys held on the server keyboard are
// not recorded there.
void XTestKeyboard::hold(std::initializer_list<unsigned long> keysyms, Device device)
{
    if (device == Device::ServerKeyboard) {
        for (const KeySym key : keysyms)
            serverKeyboard_->hold(key);
        return;
    }
    for (const KeySym key : keysyms) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
        held_.insert(key);
    }
    XFlush(display_);
}

void XTestKeyboard::letGo(std::initializer_list<unsigned long> keysyms, Device device)
{
    if (device == Device::ServerKeyboard) {
        // Releases in the reverse order of hold, so for {Super, Shift, r} the r comes up first and
        // Super last.
        for (auto key = std::rbegin(keysyms); key != std::rend(keysyms); ++key)
            serverKeyboard_->letGo(*key);
        return;
    }
    for (auto key = std::rbegin(keysyms); key != std::rend(keysyms); ++key) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *key), False, CurrentTime);
        held_.erase(*key);
    }
    XFlush(display_);
}

void XTestKeyboard::setAutoRepeat(unsigned long keysym, bool repeats)
{
    XKeyboardControl control{};
    control.key = XKeysymToKeycode(display_, keysym);
    control.auto_repeat_mode = repeats ? AutoRepeatModeOn : AutoRepeatModeOff;
    // KBKey limits the auto-repeat change to that one keycode; XSync makes sure the server has
    // applied it before the method returns.
    XChangeKeyboardControl(display_, KBKey | KBAutoRepeatMode, &control);
    XSync(display_, False);
    // Tracked so the destructor can turn repeat back on for every key a test left off.
    if (repeats)
        notRepeating_.erase(keysym);
    else
        notRepeating_.insert(keysym);
}

void XTestKeyboard::sendToFocus(std::initializer_list<unsigned long> keysyms)
{
    unsigned int modifiers = 0;
    // Only left Control, Shift and Alt become modifier bits; for {XK_Control_L, XK_v} that is
    // ControlMask on v.
    for (const KeySym key : keysyms) {
        if (key == XK_Control_L)
            modifiers |= ControlMask;
        else if (key == XK_Shift_L)
            modifiers |= ShiftMask;
        else if (key == XK_Alt_L)
            modifiers |= Mod1Mask;
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    XKeyEvent event{};
    event.display = display_;
    event.window = focus;
    event.root = DefaultRootWindow(display_);
    event.same_screen = True;
    event.state = modifiers;
    // The last keysym is the key sent; the ones before it count only as modifier bits.
    event.keycode = XKeysymToKeycode(display_, *std::rbegin(keysyms));
    for (const int type : {KeyPress, KeyRelease}) {
        event.type = type;
        XSendEvent(display_, focus, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&event));
    }
    XFlush(display_);
}

void XTestKeyboard::focus(unsigned long window)
{
    // If the window goes away, focus falls back to the window under the pointer; XSync makes the
    // change take effect before the method returns.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

namespace {

// The focused window may be gone by the time it is asked about: that is no failure.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

QString XTestKeyboard::focusedWindowName() const
{
    // Earlier requests' errors reach the previous handler first; the second XSync makes errors
    // from focusedName's requests arrive while ignoreXError is installed, before it is replaced
    // again.
    XSync(display_, False);
    const auto previous = XSetErrorHandler(ignoreXError);
    const QString name = focusedName();
    XSync(display_, False);
    XSetErrorHandler(previous);
    return name;
}

bool XTestKeyboard::showsWindowOf(qint64 pid) const
{
    // Only direct children of the root window that are viewable are looked at, and the loop stops
    // at the first whose _NET_WM_PID matches.
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    const auto previous = XSetErrorHandler(ignoreXError);  // a window may go while it is looked at
    bool shown = false;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !shown; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            Atom type = None;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &left, &data) == Success && data) {
                // Xlib hands back format-32 properties as an array of longs, which is why the data
                // is read as unsigned long.
                shown = items == 1 && qint64(*reinterpret_cast<unsigned long*>(data)) == pid;
                XFree(data);
            }
        }
        if (children)
            XFree(children);
    }
    XSync(display_, False);
    XSetErrorHandler(previous);
    return shown;
}

namespace {

// Set by noteRefusedGrab during isGrabbed; it is shared by every XTestKeyboard in the process.
bool grabRefused = false;

int noteRefusedGrab(Display*, XErrorEvent* error)
{
    if (error->error_code == BadAccess)
        grabRefused = true;
    return 0;
}

}  // namespace

bool XTestKeyboard::isGrabbed(unsigned long keysym, unsigned int mask) const
{
    // The server refuses a grab another client holds: try one, and give it back.
    XSync(display_, False);
    // The XSync before this clears errors from earlier requests, so only the grab below can set
    // the flag.
    grabRefused = false;
    const auto previous = XSetErrorHandler(noteRefusedGrab);
    const Window root = DefaultRootWindow(display_);
    const int key = XKeysymToKeycode(display_, keysym);
    XGrabKey(display_, key, mask, root, False, GrabModeAsync, GrabModeAsync);
    // Waits for the server's answer, so a BadAccess has reached the handler before grabRefused is
    // read.
    XSync(display_, False);
    // A grab this client got would block the key for others, so it is given back at once.
    if (!grabRefused)
        XUngrabKey(display_, key, mask, root);
    XSync(display_, False);
    XSetErrorHandler(previous);
    // True when another client holds exactly this key with this modifier mask, for example r with
    // Mod4Mask | ShiftMask.
    return grabRefused;
}

QString XTestKeyboard::focusedName() const
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // The focus may rest on a child of the top-level window: walk up to a named one.
    while (focus != None && focus != PointerRoot) {
        char* name = nullptr;
        if (XFetchName(display_, focus, &name) && name) {
            const QString named = QString::fromUtf8(name);
            XFree(name);
            return named;
        }
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, focus, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        // Reaching a child of the root without finding a name ends the walk with an empty string.
        if (parent == root)
            break;
        focus = parent;
    }
    return {};
}

}  // namespace ondral::test
