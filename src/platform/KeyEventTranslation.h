#pragma once

#include <Qt>

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace ondral::platform {

// Modifier flags of a key event in the numbering of the key model: the bits
// the stored forms and the hotkey library use.
namespace KeyModifierFlags {
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;   // Alt
inline constexpr std::uint64_t command = 0x100000;  // Super
inline constexpr std::uint64_t numericPad = 0x200000;
}  // namespace KeyModifierFlags

// A Qt key event as the key model sees it.
struct TranslatedKeyEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        // A modifier or lock key went down or up; `modifierFlags` tells what is held now.
        FlagsChanged,
    };
    Kind kind = Kind::KeyDown;
    // The key's virtual key code; none for a key the model has no code for.
    std::optional<std::uint16_t> keyCode;
    // The modifiers held once the event has happened.
    std::uint64_t modifierFlags = 0;

    friend bool operator==(const TranslatedKeyEvent&, const TranslatedKeyEvent&) = default;
};

// The one translation of keyboard events into the key model, for every
// control that records a shortcut. The key comes from the event's X11 key
// code on the current keyboard map when the event has one: the active layout
// names it when it names a key of the model, otherwise the first layout that
// does (so a Cyrillic layout still gives the Latin letter), always at the
// unshifted level (Shift+1 is the 1 key). Events without an X11 key code
// (other platforms, synthetic events) fall back to Qt's key. Super is
// command, Alt is option.
TranslatedKeyEvent translateKeyEvent(const QKeyEvent& event);

// Qt's modifiers as flags: Meta (Super on X11) is command, Alt is option.
std::uint64_t modifierFlags(Qt::KeyboardModifiers modifiers);

// Qt's key as a virtual key code; `keypad` prefers the keypad's keys. Shifted
// signs give their key ("!" is the 1 key).
std::optional<std::uint16_t> virtualKeyCode(int qtKey, bool keypad = false);
// The Qt key that stands for a virtual key code.
std::optional<int> qtKey(std::uint16_t virtualKeyCode);

}  // namespace ondral::platform
