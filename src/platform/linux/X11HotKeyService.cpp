#include "platform/linux/X11HotKeyService.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef Status  // Xlib's macro; HotKeyService has a type of that name

#include <algorithm>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcHotKeys, "app.ondral.hotkeys")

struct KeyMapping {
    std::uint16_t keyCode;  // the key model's virtual key code
    KeySym keysym;
    KeySym alternative;  // tried when the first has no key on the keyboard
};

// The key model's keys by their keysyms. The function key has none.
constexpr KeyMapping kKeyMappings[] = {
    {0, XK_a, 0}, {1, XK_s, 0}, {2, XK_d, 0}, {3, XK_f, 0}, {4, XK_h, 0}, {5, XK_g, 0}, {6, XK_z, 0},
    {7, XK_x, 0}, {8, XK_c, 0}, {9, XK_v, 0}, {11, XK_b, 0}, {12, XK_q, 0}, {13, XK_w, 0}, {14, XK_e, 0},
    {15, XK_r, 0}, {16, XK_y, 0}, {17, XK_t, 0}, {18, XK_1, 0}, {19, XK_2, 0}, {20, XK_3, 0}, {21, XK_4, 0},
    {22, XK_6, 0}, {23, XK_5, 0}, {24, XK_equal, 0}, {25, XK_9, 0}, {26, XK_7, 0}, {27, XK_minus, 0},
    {28, XK_8, 0}, {29, XK_0, 0}, {30, XK_bracketright, 0}, {31, XK_o, 0}, {32, XK_u, 0},
    {33, XK_bracketleft, 0}, {34, XK_i, 0}, {35, XK_p, 0}, {36, XK_Return, 0}, {37, XK_l, 0}, {38, XK_j, 0},
    {39, XK_apostrophe, 0}, {40, XK_k, 0}, {41, XK_semicolon, 0}, {42, XK_backslash, 0}, {43, XK_comma, 0},
    {44, XK_slash, 0}, {45, XK_n, 0}, {46, XK_m, 0}, {47, XK_period, 0}, {48, XK_Tab, 0}, {49, XK_space, 0},
    {50, XK_grave, 0}, {51, XK_BackSpace, 0}, {53, XK_Escape, 0}, {54, XK_Super_R, 0}, {55, XK_Super_L, 0},
    {56, XK_Shift_L, 0}, {57, XK_Caps_Lock, 0}, {58, XK_Alt_L, 0}, {59, XK_Control_L, 0}, {60, XK_Shift_R, 0},
    {61, XK_Alt_R, 0}, {62, XK_Control_R, 0}, {64, XK_F17, 0}, {65, XK_KP_Decimal, 0}, {67, XK_KP_Multiply, 0},
    {69, XK_KP_Add, 0}, {71, XK_Clear, 0}, {72, XF86XK_AudioRaiseVolume, 0}, {73, XF86XK_AudioLowerVolume, 0},
    {74, XF86XK_AudioMute, 0}, {75, XK_KP_Divide, 0}, {76, XK_KP_Enter, 0}, {78, XK_KP_Subtract, 0},
    {79, XK_F18, 0}, {80, XK_F19, 0}, {81, XK_KP_Equal, 0}, {82, XK_KP_0, 0}, {83, XK_KP_1, 0}, {84, XK_KP_2, 0},
    {85, XK_KP_3, 0}, {86, XK_KP_4, 0}, {87, XK_KP_5, 0}, {88, XK_KP_6, 0}, {89, XK_KP_7, 0}, {90, XK_F20, 0},
    {91, XK_KP_8, 0}, {92, XK_KP_9, 0}, {96, XK_F5, 0}, {97, XK_F6, 0}, {98, XK_F7, 0}, {99, XK_F3, 0},
    {100, XK_F8, 0}, {101, XK_F9, 0}, {103, XK_F11, 0}, {105, XK_F13, 0}, {106, XK_F16, 0}, {107, XK_F14, 0},
    {109, XK_F10, 0}, {111, XK_F12, 0}, {113, XK_F15, 0},
    // The help key sits where PC keyboards have Insert.
    {114, XK_Help, XK_Insert}, {115, XK_Home, 0}, {116, XK_Prior, 0}, {117, XK_Delete, 0}, {118, XK_F4, 0},
    {119, XK_End, 0}, {120, XK_F2, 0}, {121, XK_Next, 0}, {122, XK_F1, 0}, {123, XK_Left, 0}, {124, XK_Right, 0},
    {125, XK_Down, 0}, {126, XK_Up, 0},
};

const KeyMapping* mappingOf(std::uint16_t keyCode)
{
    const auto it = std::find_if(std::begin(kKeyMappings), std::end(kKeyMappings),
                                 [keyCode](const KeyMapping& m) { return m.keyCode == keyCode; });
    return it == std::end(kKeyMappings) ? nullptr : it;
}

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
    const KeyMapping* mapping = mappingOf(keyCode);
    if (!mapping)
        return {kNoCounterpart, std::nullopt};
    if (!ensureConnection())
        return {kNoDisplay, std::nullopt};

    Display* display = connection_->display();
    int keycode = XKeysymToKeycode(display, mapping->keysym);
    if (keycode == 0 && mapping->alternative != 0)
        keycode = XKeysymToKeycode(display, mapping->alternative);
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
