#pragma once

#include <Qt>

#include <cstdint>

namespace ondral::platform {

// A key and the modifiers held with it, as Qt names them.
struct KeyStroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The key strokes that paste on the desktop, the ones Ondral presses to paste
// the dictated text. Grabbed as a global shortcut, one of them would no
// longer reach any application, and Ondral's own paste would be swallowed.
namespace pasteKeys {

// Applications.
inline constexpr KeyStroke clipboard{Qt::Key_V, Qt::ControlModifier};
// Terminal emulators, where Ctrl+V types a control character.
inline constexpr KeyStroke terminal{Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier};
// Terminals of the xterm kind, which paste the primary selection with it.
inline constexpr KeyStroke xterm{Qt::Key_Insert, Qt::ShiftModifier};

inline constexpr KeyStroke all[] = {clipboard, terminal, xterm};

// Whether a key of the key model (its virtual key code) pressed with these
// modifier flags (KeyModifierFlags; lock and keypad flags do not count) is one
// of them.
bool contains(std::uint16_t virtualKeyCode, std::uint64_t modifierFlags);

}  // namespace pasteKeys

}  // namespace ondral::platform
