#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
using Display = struct _XDisplay;
struct _XkbDesc;

namespace ondral::platform {

// The keyboard map of an X display as it is at one moment: which X key code
// gives which keysym in which layout group, and the active group. Read again
// after every change of the map or the group; it does not follow them.
class X11Keymap {
public:
    // None without the keyboard extension.
    static std::unique_ptr<X11Keymap> load(Display* display);
    ~X11Keymap();
    X11Keymap(const X11Keymap&) = delete;
    X11Keymap& operator=(const X11Keymap&) = delete;

    int activeGroup() const { return activeGroup_; }

    // The X key code to grab for a virtual key code: the key that gives its
    // keysym in the active group, otherwise in the first group that has it
    // (a Latin letter while a Cyrillic layout is active). 0 when the
    // keyboard has no such key.
    unsigned int keycodeOf(std::uint16_t virtualKeyCode) const;
    // The same for one keysym, unshifted or shifted.
    unsigned int keycodeOfKeysym(unsigned long keysym) const;

    // The key a synthetic stroke of `keysym` goes out on, with the core
    // modifiers `modifiers` held: the one that gives it (a letter in either
    // case) at the level those modifiers select, in the active group,
    // otherwise in the first group that has one, as applications match
    // shortcuts across groups. Key code 0 when no group has it.
    struct Key {
        unsigned int keycode = 0;
        int group = 0;
    };
    Key keyGiving(unsigned long keysym, unsigned int modifiers) const;
    // The core modifiers a key sets.
    unsigned int modifiersOf(unsigned int keycode) const;
    // The virtual key code of an X key code: by its unshifted keysym in the
    // active group when that names a key of the model, otherwise in the first
    // group that does.
    std::optional<std::uint16_t> virtualKeyCodeOf(unsigned int keycode) const;

    // The modifier bits (of the eight core modifiers) that lock keys occupy:
    // Caps Lock, Shift Lock, Num Lock, Scroll Lock.
    unsigned int lockModifierMask() const { return lockModifiers_; }

private:
    X11Keymap(_XkbDesc* desc, int activeGroup, unsigned int lockModifiers)
        : desc_(desc), activeGroup_(activeGroup), lockModifiers_(lockModifiers)
    {
    }
    unsigned long keysym(unsigned int keycode, int group, int level) const;
    // The shift level the core modifiers `modifiers` select on a key in a group.
    int level(unsigned int keycode, int group, unsigned int modifiers) const;
    int groupCount(unsigned int keycode) const;

    _XkbDesc* desc_;
    int activeGroup_;
    unsigned int lockModifiers_;
};

namespace x11 {

// The virtual key code of a Qt key event from its X11 key code on the
// keyboard map of Qt's display; none for events that carry no X11 key code.
std::optional<std::uint16_t> virtualKeyCodeOfQtEvent(const QKeyEvent& event);
// Whether a Qt key event from the X server carries Caps Lock.
bool hasCapsLock(const QKeyEvent& event);

// The keysyms of a virtual key code, preferred first; empty for the function key.
std::vector<unsigned long> keysymsOf(std::uint16_t virtualKeyCode);
// The virtual key code of a keysym.
std::optional<std::uint16_t> virtualKeyCodeOfKeysym(unsigned long keysym);

}  // namespace x11

}  // namespace ondral::platform
