#include "platform/linux/XTestKeyEventPoster.h"

#include "platform/linux/X11Display.h"

#include <QLoggingCategory>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <iterator>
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

bool isKeyDown(const char (&keymap)[32], KeyCode code)
{
    return (keymap[code / 8] >> (code % 8)) & 1;
}

// Keys of the modifiers that change what a key stroke means (Shift, Control,
// Alt, Super, AltGr) and are held down now. The lock modifiers are left alone.
std::vector<KeyCode> heldModifierKeys(Display* display)
{
    std::vector<KeyCode> held;
    char keymap[32] = {};
    XQueryKeymap(display, keymap);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return held;
    for (int modifier : {ShiftMapIndex, ControlMapIndex, Mod1MapIndex, Mod3MapIndex, Mod4MapIndex, Mod5MapIndex}) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
            if (code != 0 && isKeyDown(keymap, code))
                held.push_back(code);
        }
    }
    XFreeModifiermap(map);
    return held;
}

}  // namespace

KeyEventPoster& KeyEventPoster::system()
{
    static XTestKeyEventPoster poster;
    return poster;
}

bool XTestKeyEventPoster::postKeyStroke(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    Display* display = qtX11Display();
    if (!display || !hasXTest(display)) {
        qCWarning(lcKeys) << "No X11 display with XTEST; key stroke not posted";
        return false;
    }
    const KeyCode keyCode = XKeysymToKeycode(display, keySymFor(key));
    if (keyCode == 0) {
        qCWarning(lcKeys) << "The keyboard layout has no key for" << key << "; key stroke not posted";
        return false;
    }
    std::vector<KeyCode> modifierKeys;
    const std::pair<Qt::KeyboardModifier, KeySym> modifierSyms[] = {
        {Qt::ControlModifier, XK_Control_L}, {Qt::ShiftModifier, XK_Shift_L},
        {Qt::AltModifier, XK_Alt_L},         {Qt::MetaModifier, XK_Super_L},
    };
    for (const auto& [modifier, sym] : modifierSyms) {
        if (!modifiers.testFlag(modifier))
            continue;
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (code == 0) {
            qCWarning(lcKeys) << "The keyboard layout has no key for" << modifier << "; key stroke not posted";
            return false;
        }
        modifierKeys.push_back(code);
    }

    // A modifier still held (the user's shortcut, say) would join the stroke:
    // Ctrl+V would arrive as Ctrl+Alt+V. It is pressed again afterwards, or
    // the server would take it as up while the user still holds it down.
    const std::vector<KeyCode> held = heldModifierKeys(display);
    for (KeyCode code : held)
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (KeyCode code : modifierKeys)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, keyCode, True, CurrentTime);
    XTestFakeKeyEvent(display, keyCode, False, CurrentTime);
    for (auto it = modifierKeys.rbegin(); it != modifierKeys.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    for (KeyCode code : held)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    return true;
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
