#include "platform/linux/X11HotKeyService.h"

#include "platform/ShortcutRecording.h"
#include "platform/linux/X11Keymap.h"
#include "platform/linux/XcbConnection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStringList>
#include <QWindow>

#include <xcb/xcb.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#undef Status  // Xlib's macro; HotKeyService has a type of that name

#include <algorithm>
#include <bit>
#include <cstdlib>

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

// Every combination of the lock modifiers, none first.
std::vector<unsigned int> lockVariants(unsigned int lockMask)
{
    std::vector<unsigned int> bits;
    for (unsigned int bit = 1; bit < 0x100; bit <<= 1) {
        if ((lockMask & bit) && !(kRelevantMask & bit))
            bits.push_back(bit);
    }
    std::vector<unsigned int> variants;
    for (unsigned int subset = 0; subset < (1u << bits.size()); ++subset) {
        unsigned int variant = 0;
        for (std::size_t i = 0; i < bits.size(); ++i) {
            if (subset & (1u << i))
                variant |= bits[i];
        }
        variants.push_back(variant);
    }
    return variants;
}

// The combination a grab takes, for the log: "Alt+Super+space".
QString grabName(Display* display, int keycode, unsigned int mask)
{
    QStringList parts;
    const std::pair<unsigned int, const char*> modifiers[] = {
        {ControlMask, "Ctrl"}, {Mod1Mask, "Alt"}, {ShiftMask, "Shift"}, {Mod4Mask, "Super"}};
    for (const auto& [bit, name] : modifiers) {
        if (mask & bit)
            parts << QLatin1String(name);
    }
    const KeySym keysym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0);
    const char* keyName = keysym == NoSymbol ? nullptr : XKeysymToString(keysym);
    parts << (keyName ? QString::fromLatin1(keyName) : QStringLiteral("keycode %1").arg(keycode));
    return parts.join(QLatin1Char('+'));
}

}  // namespace

HotKeyService& HotKeyService::system()
{
    // Lives until the process ends, like the grabs it holds for it.
    static X11HotKeyService* service = [] {
        auto* created = new X11HotKeyService;
        QObject::connect(&ShortcutRecording::shared(), &ShortcutRecording::activeChanged, created,
                         [created](bool recording) { created->setSuspended(recording); });
        return created;
    }();
    return *service;
}

X11HotKeyService::X11HotKeyService(QByteArray displayName, QObject* parent)
    : QObject(parent), displayName_(std::move(displayName))
{
    releaseWatch_.setInterval(kReleaseWatchInterval);
    connect(&releaseWatch_, &QTimer::timeout, this, &X11HotKeyService::watchHeldKeys);
}

X11HotKeyService::~X11HotKeyService()
{
    if (!connection_)
        return;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    if (keyboardTaken_)
        XUngrabKeyboard(connection_->display(), CurrentTime);
    for (Grab& grab : grabs_)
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

    // Told of new keyboard maps and of every switch of the layout group.
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &xkbEventType_, &error, &major, &minor)) {
        constexpr unsigned long mapChanges = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(display, XkbUseCoreKbd, mapChanges, mapChanges);
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
    } else {
        xkbEventType_ = -1;
        qCWarning(lcHotKeys) << "The X server has no keyboard extension: hot keys do not follow layout switches";
    }
    const std::unique_ptr<X11Keymap> keymap = X11Keymap::load(display);
    lockVariants_ = lockVariants(keymap ? keymap->lockModifierMask() : LockMask);

    notifier_ = new QSocketNotifier(connection_->fileDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11HotKeyService::readEvents);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
    return true;
}

HotKeyService::RegisterResult X11HotKeyService::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers,
                                                               std::uint32_t hotKeyId)
{
    if (const Status status = counterpartStatus(keyCode, modifiers); status != kNoError)
        return {status, std::nullopt};
    if (x11::keysymsOf(keyCode).empty())
        return {kNoCounterpart, std::nullopt};
    if (!ensureConnection())
        return {kNoDisplay, std::nullopt};

    const std::unique_ptr<X11Keymap> keymap = X11Keymap::load(connection_->display());
    const int keycode = keymap ? static_cast<int>(keymap->keycodeOf(keyCode)) : 0;
    if (keycode == 0)
        return {kKeyNotOnKeyboard, std::nullopt};
    const unsigned int mask = xMask(modifiers);
    if (std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.keyCode == keyCode && g.mask == mask; }))
        return {kCombinationTaken, std::nullopt};

    Grab grabbed{nextRef_, hotKeyId, keyCode, mask, keycode};
    if (const Status status = grab(keycode, mask); status != kNoError) {
        qCWarning(lcHotKeys).noquote() << "X server refused the key grab of" << grabName(connection_->display(), keycode, mask)
                                       << "with error" << status;
        return {status, std::nullopt};
    }
    // Suspended: the grab only showed that the combination is free; it is
    // taken when the suspension ends.
    if (isSuspended())
        ungrab(grabbed);
    ++nextRef_;
    grabs_.push_back(grabbed);
    return {kNoError, grabbed.ref};
}

HotKeyService::Status X11HotKeyService::unregisterHotKey(HotKeyRef hotKey)
{
    const auto it = std::find_if(grabs_.begin(), grabs_.end(), [hotKey](const Grab& g) { return g.ref == hotKey; });
    if (it == grabs_.end())
        return kNoError;
    Grab grab = *it;
    grabs_.erase(it);
    // The grab of a key held now ends only when the key is let go, whatever
    // XUngrabKey does: until then the key stays held, for no registration.
    for (auto& [keycode, held] : held_) {
        if (held.hotKeyId == grab.hotKeyId)
            held.hotKeyId.reset();
    }
    Status status = kNoError;
    {
        X11ErrorTrap trap(connection_->display());
        ungrab(grab);
        status = trap.sync();
    }
    scheduleRead();
    return status;
}

HotKeyService::Status X11HotKeyService::grab(int keycode, unsigned int mask)
{
    Display* display = connection_->display();
    Status status = kNoError;
    {
        // Another client holding the combination answers BadAccess, after the fact.
        X11ErrorTrap trap(display);
        for (unsigned int variant : lockVariants_)
            XGrabKey(display, keycode, mask | variant, connection_->rootWindow(), False, GrabModeAsync, GrabModeAsync);
        status = trap.sync();
        if (status != kNoError) {
            for (unsigned int variant : lockVariants_)
                XUngrabKey(display, keycode, mask | variant, connection_->rootWindow());
        }
    }
    scheduleRead();
    return status;
}

void X11HotKeyService::ungrab(Grab& grab)
{
    if (grab.keycode == 0)
        return;
    for (unsigned int variant : lockVariants_)
        XUngrabKey(connection_->display(), grab.keycode, grab.mask | variant, connection_->rootWindow());
    grab.keycode = 0;
}

void X11HotKeyService::applySuspension(bool suspended)
{
    if (!connection_)
        return;
    if (!suspended) {
        regrabAll();
        return;
    }
    const bool held = isHotKeyHeld();
    releaseHeldKeys();
    {
        X11ErrorTrap trap(connection_->display());
        for (Grab& grab : grabs_)
            ungrab(grab);
        // A held combination's grab stays active until its key is let go:
        // until then it would still take every key stroke.
        if (held || keyboardTaken_)
            XUngrabKeyboard(connection_->display(), CurrentTime);
        keyboardTaken_ = false;
    }
    scheduleRead();
}

void X11HotKeyService::releaseHeldKeys()
{
    // The release of a key let go while its combination is not grabbed goes to another client.
    releaseWatch_.stop();
    const auto held = std::exchange(held_, {});
    for (const auto& [keycode, key] : held) {
        if (key.hotKeyId)
            deliver({*key.hotKeyId, EventKind::Released});
    }
}

void X11HotKeyService::scheduleRegrab()
{
    if (regrabScheduled_)
        return;
    // A switch of layouts brings several events at once: one regrab for all of them.
    regrabScheduled_ = true;
    QMetaObject::invokeMethod(this, &X11HotKeyService::regrabAll, Qt::QueuedConnection);
}

void X11HotKeyService::regrabAll()
{
    regrabScheduled_ = false;
    if (!connection_ || isSuspended())
        return;
    Display* display = connection_->display();
    // The keyboard is read before any grab is touched, and a grab the change
    // leaves as it was stays: the switch to another keyboard device comes
    // with the first key pressed on it, and the rest of a shortcut pressed
    // there must still find its grab.
    const std::unique_ptr<X11Keymap> keymap = X11Keymap::load(display);
    const std::vector<unsigned int> variants = keymap ? lockVariants(keymap->lockModifierMask()) : lockVariants_;
    std::vector<std::pair<Grab*, int>> moved;
    {
        X11ErrorTrap trap(display);
        for (Grab& grab : grabs_) {
            const int keycode = keymap ? static_cast<int>(keymap->keycodeOf(grab.keyCode)) : 0;
            if (grab.keycode != 0 && grab.keycode == keycode && variants == lockVariants_)
                continue;
            ungrab(grab);
            moved.emplace_back(&grab, keycode);
        }
    }
    lockVariants_ = variants;
    for (const auto& [grab, keycode] : moved) {
        const Status status = keycode == 0 ? kKeyNotOnKeyboard : this->grab(keycode, grab->mask);
        if (status != kNoError) {
            qCWarning(lcHotKeys).noquote() << "A global shortcut stops working after a keyboard change (key"
                                           << grab->keyCode << "):" << statusDescription(status);
            continue;
        }
        grab->keycode = keycode;
    }
    scheduleRead();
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

const X11HotKeyService::Grab* X11HotKeyService::grabOf(int keycode, unsigned int state) const
{
    const auto grab = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) {
        return g.keycode == keycode && g.mask == (state & kRelevantMask);
    });
    return grab == grabs_.end() ? nullptr : &*grab;
}

bool X11HotKeyService::keyPressed(int keycode, unsigned int state)
{
    if (held_.contains(keycode))
        return true;  // auto-repeat
    const Grab* grab = grabOf(keycode, state);
    if (!grab)
        return false;  // another key while a grab is active
    held_[keycode] = {grab->hotKeyId, ++presses_};
    heldKeysChanged();
    deliver({grab->hotKeyId, EventKind::Pressed});
    return true;
}

bool X11HotKeyService::keyReleased(int keycode)
{
    // Matched by key alone: the modifiers may have been let go first.
    const auto held = held_.find(keycode);
    if (held == held_.end())
        return false;
    const std::optional<std::uint32_t> hotKeyId = held->second.hotKeyId;
    held_.erase(held);
    heldKeysChanged();
    if (hotKeyId)
        deliver({*hotKeyId, EventKind::Released});
    return true;
}

bool X11HotKeyService::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !connection_ || isSuspended())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        return takeFromMenu(key->detail, key->state);
    }
    case XCB_KEY_RELEASE: {
        // Let go before the keyboard was taken from the menu, or after a
        // grab ended, in a window of this process.
        const auto* key = static_cast<const xcb_key_release_event_t*>(message);
        return keyReleased(key->detail);
    }
    default:
        return false;
    }
}

bool X11HotKeyService::takeFromMenu(int keycode, unsigned int state)
{
    if (held_.contains(keycode))
        return true;  // auto-repeat
    if (!grabOf(keycode, state))
        return false;
    // The grab of Qt's connection reaches only a window of this process:
    // its menu, which gives way to the shortcut.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() == Qt::Popup && window->isVisible())
            window->close();
    }
    // Once the server has seen the menu let go (a round trip on Qt's
    // connection), the keyboard is taken here until the key is let go, as
    // by the grab a press with no menu open starts: the rest of the keys
    // pressed meanwhile (auto-repeat) reach no window.
    if (xcb_connection_t* qt = qtXcbConnection())
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    Display* display = connection_->display();
    keyboardTaken_ = keyboardTaken_ ||
                     XGrabKeyboard(display, connection_->rootWindow(), False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                         GrabSuccess;
    if (!keyboardTaken_)
        qCWarning(lcHotKeys) << "The keyboard could not be taken from Ondral's menu for a shortcut;"
                             << "its release is watched for instead";
    scheduleRead();
    return keyPressed(keycode, state);
}

void X11HotKeyService::heldKeysChanged()
{
    if (!held_.empty()) {
        if (!releaseWatch_.isActive())
            releaseWatch_.start();
        return;
    }
    releaseWatch_.stop();
    // Taken for keys pressed in a menu: kept while any combination is held,
    // whichever was pressed first, so that its keys reach no other window.
    if (std::exchange(keyboardTaken_, false)) {
        XUngrabKeyboard(connection_->display(), CurrentTime);
        XFlush(connection_->display());
    }
}

void X11HotKeyService::watchHeldKeys()
{
    // The answer tells only of the presses made before it: the events read
    // below also hold presses the server sent after answering, and a key
    // pressed again then is judged at the next look.
    const auto asked = held_;
    char keys[32] = {};
    XQueryKeymap(connection_->display(), keys);
    // The events sent before the answer: a release among them was not missed.
    readEvents();
    for (const auto& [keycode, before] : asked) {
        const auto held = held_.find(keycode);
        if (held == held_.end() || held->second.press != before.press || (keys[keycode / 8] & (1 << (keycode % 8))))
            continue;
        qCInfo(lcHotKeys).noquote() << QStringLiteral("The key of a shortcut (key code %1) was let go where its "
                                                      "release did not reach Ondral; it counts as released")
                                           .arg(keycode);
        keyReleased(keycode);
    }
}

void X11HotKeyService::handleEvent(XEvent& event)
{
    switch (event.type) {
    case KeyPress:
        keyPressed(static_cast<int>(event.xkey.keycode), event.xkey.state);
        return;
    case KeyRelease:
        keyReleased(static_cast<int>(event.xkey.keycode));
        return;
    case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request != MappingPointer)
            scheduleRegrab();
        return;
    default:
        break;
    }
    if (xkbEventType_ < 0 || event.type != xkbEventType_)
        return;
    const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
    switch (xkb.any.xkb_type) {
    case XkbStateNotify:
        if (xkb.state.changed & XkbGroupStateMask)
            scheduleRegrab();
        return;
    case XkbNewKeyboardNotify:
    case XkbMapNotify:
        scheduleRegrab();
        return;
    default:
        return;
    }
}

}  // namespace ondral::platform
