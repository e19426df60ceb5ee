#include "platform/linux/X11HotKeyService.h"

#include "platform/linux/X11Keymap.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef Status  // Xlib's macro; HotKeyService has a type of that name

#include <algorithm>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcHotKeys, "app.ondral.hotkeys")

// The modifiers a grab distinguishes; lock modifiers are grabbed in every variant.
constexpr unsigned int kRelevantMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned int xMask(std::uint32_t modifiers)
{
    unsigned int mask = 0;
    if (modifiers & HotKeyService::Command)
        mask |= Mod4Mask;
    if (modifiers & HotKeyService::Option)
        mask |= Mod1Mask;
    if (modifiers & HotKeyService::Control)
        mask |= ControlMask;
    if (modifiers & HotKeyService::Shift)
        mask |= ShiftMask;
    return mask;
}

// The modifier bit that Num Lock sets in this keyboard map (usually Mod2).
unsigned int findNumLockMask(Display* display)
{
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned int mask = 0;
    for (int modifier = 0; map && numLock && modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == numLock)
                mask = 1u << modifier;
        }
    }
    if (map)
        XFreeModifiermap(map);
    return mask;
}

// No lock, Caps Lock, and with a Num Lock bit also Num Lock alone and with Caps Lock.
std::vector<unsigned int> lockVariants(unsigned int numLockMask)
{
    std::vector<unsigned int> variants{0, LockMask};
    if (numLockMask != 0 && numLockMask != LockMask) {
        variants.push_back(numLockMask);
        variants.push_back(numLockMask | LockMask);
    }
    return variants;
}

}  // namespace

HotKeyService& HotKeyService::system()
{
    // Lives until the process ends, like the grabs it holds for it.
    static X11HotKeyService* service = new X11HotKeyService;
    return *service;
}

X11HotKeyService::X11HotKeyService(QByteArray displayName, QObject* parent)
    : QObject(parent), displayName_(std::move(displayName))
{
}

X11HotKeyService::~X11HotKeyService()
{
    if (!connection_)
        return;
    for (const Grab& grab : grabs_)
        ungrab(grab);
    XSync(connection_->display(), False);
}

bool X11HotKeyService::isAvailable()
{
    return ensureConnection();
}

HotKeyService::Status X11HotKeyService::prepareEventHandling()
{
    return ensureConnection() ? kNoError : kNoDisplay;
}

bool X11HotKeyService::ensureConnection()
{
    if (connection_)
        return true;
    connection_ = X11Connection::open(displayName_);
    if (!connection_) {
        qCWarning(lcHotKeys) << "No X display to register global hot keys with";
        return false;
    }
    Display* display = connection_->display();
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    if (!supported)
        qCWarning(lcHotKeys) << "The X server has no detectable auto-repeat: a held hot key may be reported as several presses";
    lockVariants_ = lockVariants(findNumLockMask(display));

    notifier_ = new QSocketNotifier(connection_->fileDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11HotKeyService::readEvents);
    return true;
}

HotKeyService::RegisterResult X11HotKeyService::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers,
                                                               std::uint32_t hotKeyId)
{
    if (const Status status = counterpartStatus(keyCode, modifiers); status != kNoError)
        return {status, std::nullopt};
    const std::vector<unsigned long> keysyms = x11::keysymsOf(keyCode);
    if (keysyms.empty())
        return {kNoCounterpart, std::nullopt};
    if (!ensureConnection())
        return {kNoDisplay, std::nullopt};

    Display* display = connection_->display();
    int keycode = 0;
    for (std::size_t i = 0; i < keysyms.size() && keycode == 0; ++i)
        keycode = XKeysymToKeycode(display, keysyms[i]);
    if (keycode == 0)
        return {kKeyNotOnKeyboard, std::nullopt};
    const unsigned int mask = xMask(modifiers);
    if (std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.keycode == keycode && g.mask == mask; }))
        return {kCombinationTaken, std::nullopt};

    const Grab grab{nextRef_, hotKeyId, keycode, mask};
    Status status = kNoError;
    {
        // Another client holding the combination answers BadAccess, after the fact.
        X11ErrorTrap trap(display);
        for (unsigned int variant : lockVariants_)
            XGrabKey(display, keycode, mask | variant, connection_->rootWindow(), False, GrabModeAsync, GrabModeAsync);
        status = trap.sync();
        if (status != kNoError)
            ungrab(grab);
    }
    scheduleRead();
    if (status != kNoError) {
        qCWarning(lcHotKeys) << "X server refused the key grab of keycode" << keycode << "mask" << mask << "with error" << status;
        return {status, std::nullopt};
    }
    ++nextRef_;
    grabs_.push_back(grab);
    return {kNoError, grab.ref};
}

HotKeyService::Status X11HotKeyService::unregisterHotKey(HotKeyRef hotKey)
{
    const auto it = std::find_if(grabs_.begin(), grabs_.end(), [hotKey](const Grab& g) { return g.ref == hotKey; });
    if (it == grabs_.end())
        return kNoError;
    const Grab grab = *it;
    grabs_.erase(it);
    // A key still held reports no release for a registration that is gone.
    std::erase_if(held_, [&](const auto& entry) { return entry.second == grab.hotKeyId; });
    Status status = kNoError;
    {
        X11ErrorTrap trap(connection_->display());
        ungrab(grab);
        status = trap.sync();
    }
    scheduleRead();
    return status;
}

void X11HotKeyService::ungrab(const Grab& grab)
{
    for (unsigned int variant : lockVariants_)
        XUngrabKey(connection_->display(), grab.keycode, grab.mask | variant, connection_->rootWindow());
}

void X11HotKeyService::scheduleRead()
{
    // Replies read during a sync can carry events into Xlib's queue, which
    // the socket notifier never sees.
    QMetaObject::invokeMethod(this, &X11HotKeyService::readEvents, Qt::QueuedConnection);
}

void X11HotKeyService::readEvents()
{
    Display* display = connection_->display();
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handleEvent(event);
    }
}

void X11HotKeyService::handleEvent(XEvent& event)
{
    switch (event.type) {
    case KeyPress: {
        const int keycode = static_cast<int>(event.xkey.keycode);
        if (held_.contains(keycode))
            return;  // auto-repeat
        const unsigned int state = event.xkey.state & kRelevantMask;
        const auto grab = std::find_if(grabs_.begin(), grabs_.end(),
                                       [&](const Grab& g) { return g.keycode == keycode && g.mask == state; });
        if (grab == grabs_.end())
            return;  // another key while a grab is active
        held_[keycode] = grab->hotKeyId;
        deliver({grab->hotKeyId, EventKind::Pressed});
        return;
    }
    case KeyRelease: {
        const int keycode = static_cast<int>(event.xkey.keycode);
        // Matched by key alone: the modifiers may have been let go first.
        const auto held = held_.find(keycode);
        if (held == held_.end())
            return;
        const std::uint32_t hotKeyId = held->second;
        held_.erase(held);
        deliver({hotKeyId, EventKind::Released});
        return;
    }
    case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    default:
        return;
    }
}

}  // namespace ondral::platform
