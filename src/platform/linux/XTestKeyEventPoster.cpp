#include "platform/linux/XTestKeyEventPoster.h"

#include "platform/linux/X11Display.h"
#include "platform/linux/X11HeldKeys.h"
#include "platform/linux/X11Keymap.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcKeys, "app.ondral.platform.keys")

KeySym keySymFor(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (key == Qt::Key_Insert)
        return XK_Insert;
    return NoSymbol;
}

// How often the keyboards are looked at while a key is held for the user.
constexpr std::chrono::milliseconds kFollowInterval{50};

// Keys of the modifiers that change what a key stroke means (Shift, Control,
// Alt, Super, AltGr) among `held`. The lock modifiers are left alone.
std::vector<KeyCode> modifierKeysAmong(Display* display, const std::bitset<256>& held)
{
    std::vector<KeyCode> keys;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return keys;
    for (int modifier : {ShiftMapIndex, ControlMapIndex, Mod1MapIndex, Mod3MapIndex, Mod4MapIndex, Mod5MapIndex}) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
            if (code != 0 && held[code] && std::find(keys.begin(), keys.end(), code) == keys.end())
                keys.push_back(code);
        }
    }
    XFreeModifiermap(map);
    return keys;
}

XTestKeyEventPoster* systemPoster = nullptr;

// The display closes with the application, before static objects go.
void letGoAtQuit()
{
    systemPoster->letGoOfHeldKeys();
}

}  // namespace

KeyEventPoster& KeyEventPoster::system()
{
    static XTestKeyEventPoster poster(Scheduler::main());
    if (!systemPoster) {
        systemPoster = &poster;
        qAddPostRoutine(letGoAtQuit);
    }
    return poster;
}

XTestKeyEventPoster::XTestKeyEventPoster(Scheduler& scheduler) : scheduler_(scheduler) {}

XTestKeyEventPoster::~XTestKeyEventPoster()
{
    letGoOfHeldKeys();
}

bool XTestKeyEventPoster::postKeyStroke(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    Display* display = qtX11Display();
    if (!display || !hasXTest(display)) {
        qCWarning(lcKeys) << "No X11 display with XTEST; key stroke not posted";
        return false;
    }
    // Read at every stroke: the user may have switched the layout or its
    // group since the last one, and Xlib's copy of the map on Qt's connection
    // never learns of it (Qt reads the events).
    const std::unique_ptr<X11Keymap> keymap = X11Keymap::load(display);
    if (!keymap) {
        qCWarning(lcKeys) << "The X server has no keyboard extension; key stroke not posted";
        return false;
    }
    // The modifiers, then the key: pressed in this order, released in reverse.
    std::vector<KeyCode> chord;
    unsigned int chordModifiers = 0;
    const std::pair<Qt::KeyboardModifier, KeySym> modifierSyms[] = {
        {Qt::ControlModifier, XK_Control_L}, {Qt::ShiftModifier, XK_Shift_L},
        {Qt::AltModifier, XK_Alt_L},         {Qt::MetaModifier, XK_Super_L},
    };
    for (const auto& [modifier, sym] : modifierSyms) {
        if (!modifiers.testFlag(modifier))
            continue;
        const unsigned int code = keymap->keyGiving(sym, 0).keycode;
        if (code == 0) {
            qCWarning(lcKeys) << "The keyboard layout has no key for" << modifier << "; key stroke not posted";
            return false;
        }
        chord.push_back(KeyCode(code));
        chordModifiers |= keymap->modifiersOf(code);
    }
    const X11Keymap::Key mainKey = keymap->keyGiving(keySymFor(key), chordModifiers);
    if (mainKey.keycode == 0) {
        qCWarning(lcKeys) << "The keyboard layout has no key for" << key << "; key stroke not posted";
        return false;
    }
    if (mainKey.group != keymap->activeGroup()) {
        qCInfo(lcKeys) << "The active keyboard group has no key for" << key << "; it goes out on its key in group"
                       << mainKey.group + 1;
    }
    chord.push_back(KeyCode(mainKey.keycode));

    // A modifier still held (the user's shortcut, say) would join the stroke:
    // Ctrl+V would arrive as Ctrl+Alt+V. It is pressed again afterwards, or
    // applications would take it as up while the user still holds it down.
    const X11HeldKeys held = X11HeldKeys::query(display);
    const std::vector<KeyCode> heldModifiers = modifierKeysAmong(display, held.core);
    std::vector<KeyCode> letGoFirst = heldModifiers;
    // The XTEST device would lose the press of a key it still holds.
    for (KeyCode code : chord) {
        if (held.xtest[code] && std::find(letGoFirst.begin(), letGoFirst.end(), code) == letGoFirst.end())
            letGoFirst.push_back(code);
    }

    for (KeyCode code : letGoFirst)
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (KeyCode code : chord)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto it = chord.rbegin(); it != chord.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    for (KeyCode code : heldModifiers) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        // Held on a keyboard of the user's own, whose release never reaches the XTEST device.
        if (held.others[code])
            heldForUser_.insert(code);
    }
    XFlush(display);
    if (!heldForUser_.empty() && !watch_)
        watch_ = scheduler_.every(kFollowInterval, [this] { letGo(Keys::LetGoByTheUser); });
    return true;
}

void XTestKeyEventPoster::letGoOfHeldKeys()
{
    letGo(Keys::All);
}

void XTestKeyEventPoster::letGo(Keys which)
{
    Display* display = qtX11Display();
    const X11HeldKeys held = display ? X11HeldKeys::query(display) : X11HeldKeys{};
    std::erase_if(heldForUser_, [&](KeyCode code) {
        if (which == Keys::LetGoByTheUser && held.others[code])
            return false;
        if (held.xtest[code])
            XTestFakeKeyEvent(display, code, False, CurrentTime);
        return true;
    });
    if (display)
        XFlush(display);
    if (heldForUser_.empty() && watch_)
        std::exchange(watch_, nullptr)->cancel();
}

bool XTestKeyEventPoster::anyKeyHeld() const
{
    Display* display = qtX11Display();
    if (!display)
        return false;
    char keymap[32] = {};
    XQueryKeymap(display, keymap);
    return std::any_of(std::begin(keymap), std::end(keymap), [](char keys) { return keys != 0; });
}

}  // namespace ondral::platform
